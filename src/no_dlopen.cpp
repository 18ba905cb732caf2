// The dlopen that ICU's code calls in the static program (the link wraps the
// symbol, see CMakeLists.txt). ICU's platform code holds a loader of plug-in
// libraries that calls dlopen, though ICU never runs it (plug-ins are
// compiled out). Bound to the C library's dlopen, that call would make the
// static program depend on the shared objects of the very C library it was
// linked from, which the linker warns of on every build. A static program
// loads no libraries: this dlopen refuses every request.
extern "C" void* __wrap_dlopen(const char* /*file*/, int /*mode*/) { return nullptr; }
