// The command line: the option parser, path normalisation and the -D
// predefinitions.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <sstream>

#include "expr/expr.h"
#include "frame/state.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

// ---- Option parser --------------------------------------------------------------

// The help lists the positional input file under "required arguments"
// rather than the parser's own "Positionals" heading.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_positionals(const CLI::App* app) const override {
    auto opts = app->get_options([](const CLI::Option* o) { return o->get_positional(); });
    if (opts.empty()) return {};
    return make_group("required arguments", true, opts);
  }
};

// The parser's error report, each line shown as messages show a user's
// text: it quotes the arguments it rejects as they were given.
static std::string parser_report(std::string_view report) {
  std::string shown;
  while (!report.empty()) {
    const size_t end = std::min(report.find('\n'), report.size());
    shown += text_for_message(report.substr(0, end));
    if (end < report.size()) shown += '\n';
    report.remove_prefix(std::min(end + 1, report.size()));
  }
  return shown;
}

Arguments parse_arguments(int argc, const char* const* argv, const std::string& prog_name,
                          const std::string& prog_desc) {
  static const std::string required = "required arguments";
  static const std::string optional = "optional arguments";
  Arguments args;
  std::vector<std::string> defines;
  std::string listing, sourcemap;

  CLI::App app(prog_desc, prog_name);
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_help_flag();  // no automatic --help
  app.add_option("infile", args.infile, "the name of the input file (source)")
      ->required()
      ->type_name("<infile>")
      ->group(required);
  // One value per occurrence, so a -D never takes the input file as well.
  CLI::Option* d = app.add_option("-D", defines, "define symbol with the given expression")
                       ->type_name("<sym>=<expr>")
                       ->expected(1)
                       ->allow_extra_args(false)
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                       ->group(optional);
  app.set_help_flag("-h", "show this help message and exit")->group(optional);
  CLI::Option* l = app.add_option("-l", listing, "generate a listing file with the given name")
                       ->type_name("<listfile>")
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                       ->group(optional);
  app.add_flag("-O", args.O, "show potential code optimisations")->group(optional);
  CLI::Option* s = app.add_option("-s", sourcemap, "generate a sourcemap file with the given name")
                       ->type_name("<sourcemap>")
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                       ->group(optional);
  app.add_flag("-v", args.v, "enable verbose output")->group(optional);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    const bool help = app.exit(e, out, err) == 0;
    print_message(out.str(), stdout, "");
    print_message(parser_report(err.str()), stderr, "");
    throw ExitRequest{help ? 0 : 1};
  }
  if (d->count() > 0) args.D = std::move(defines);
  if (l->count() > 0) args.l = std::move(listing);
  if (s->count() > 0) args.s = std::move(sourcemap);
  return args;
}

// ---- Paths --------------------------------------------------------------------------

static bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string path_text(std::string_view resolved, bool windows) {
  std::string text(resolved);
  if (windows) {
    auto lower = [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
    };
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
      // A drive letter with its colon.
      lower(0, 1);
    } else if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
      // A network path: the server and share names after the two leading
      // separators, up to the separator that ends the share.
      size_t end = 2, separators = 0;
      while (end < text.size() && !(is_separator(text[end]) && ++separators == 2)) ++end;
      lower(2, end);
    }
  }
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

namespace fs = std::filesystem;

// Resolves an absolute path one component at a time, as the system's own
// path resolution does: every symbolic link is replaced by its target, also
// one whose target does not exist yet (a save through a link writes the
// target, so the target is the file's name), and ".." leaves the resolved
// parent. False for a link loop or a link that cannot be read.
static bool resolve_links(const fs::path& absolute, fs::path& resolved) {
  constexpr int MAX_LINKS = 40;
  std::vector<fs::path> pending;  // the components still to resolve, last first
  auto push_components = [&](const fs::path& p) {
    std::vector<fs::path> parts(p.begin(), p.end());
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  };
  push_components(absolute.relative_path());
  resolved = absolute.root_path();
  int links = 0;
  while (!pending.empty()) {
    fs::path part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      resolved = resolved.parent_path();
      continue;
    }
    fs::path next = resolved / part;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(next, ec))) {
      resolved = std::move(next);
      continue;
    }
    fs::path target = fs::read_symlink(next, ec);
    if (ec || ++links > MAX_LINKS) return false;
    // A relative target is read from the link's own folder.
    if (target.is_absolute()) {
      resolved = target.root_path();
      push_components(target.relative_path());
    } else {
      push_components(target);
    }
  }
  return true;
}

std::string normalize_path(const std::string& p) {
  std::error_code ec;
  // The empty name stands for the working directory itself.
  fs::path absolute = p.empty() ? fs::current_path(ec) : fs::absolute(fs::path(p), ec);
  if (ec) absolute = fs::path(p);
  fs::path resolved;
  // A name that the system would cut short is only made absolute: neither
  // its links nor its ".." may make it another, valid name; the open that
  // it reaches refuses it.
  if (file_name_fault(p)) resolved = absolute;
  // A link loop or an unreadable link: keep the lexical form.
  else if (!absolute.is_absolute() || !resolve_links(absolute, resolved))
    resolved = absolute.lexically_normal();
  if (!resolved.has_filename() && resolved.has_relative_path()) resolved = resolved.parent_path();
#ifdef _WIN32
  return path_text(resolved.string(), true);
#else
  return path_text(resolved.string(), false);
#endif
}

std::optional<std::string> normalize_path(const std::optional<std::string>& p) {
  if (!p) return std::nullopt;
  return normalize_path(*p);
}

// ---- -D predefinitions ---------------------------------------------------------------

// Reports a fault of a -D value in the command-line shape.
[[noreturn]] static void predefinition_error(std::string_view message) {
  error(message, nullptr, -1);
}

void enter_predefinition(std::string_view value) {
  std::u32string text = decode_utf8(value);
  size_t first = 0;
  while (first < text.size() && is_source_white_space(text[first])) ++first;
  std::u32string_view predef = std::u32string_view(text).substr(first);

  // The name: a letter or "_" first.
  if (predef.empty() || !is_name_start_char(predef[0]))
    predefinition_error("invalid identifier in '-D' option");
  auto [ident_step, ident] = scan_identifier(predef);
  const size_t step = static_cast<size_t>(ident_step);
  // Directly followed by "=".
  if (step >= predef.size() || predef[step] != U'=')
    predefinition_error("invalid format in '-D' option; should be <sym>=<expr>");

  // The expression: tokenised like a source line, up to the first stop token.
  TokenisedLine tokens = tokenise(encode_utf8(predef.substr(step + 1)), nullptr, -1);
  if (tokens.empty()) predefinition_error("no expression found in '-D' option");
  RpnStep converted = shunting_yard(tokens.tokens, nullptr, -1);
  RpnList rpn = converted.rpn ? std::move(*converted.rpn) : RpnList{};

  Name name = intern(ident);
  if (exists_in_nametable(name, ROOT_SCOPE))
    predefinition_error("symbol '" + text_for_message(ident) + "' in '-D' option already exists");
  add_to_nametable(name, ROOT_SCOPE, ROOT_SCOPE, std::move(rpn));
}

}  // namespace vorel
