// A module for the test of check_exports.sh: it exports mexFunction alone,
// or with EXPORT_ONE_MORE one more function, which the check must refuse.
extern "C" __attribute__((visibility("default"))) void mexFunction() {}

#ifdef EXPORT_ONE_MORE
extern "C" __attribute__((visibility("default"))) void oneMoreExport() {}
#endif
