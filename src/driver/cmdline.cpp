// The command line's option parser: the one file that uses CLI11.

#include <CLI/CLI.hpp>
#include <sstream>

#include "driver/driver.h"
#include "frame/frame.h"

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

}  // namespace vorel
