// Linked into the sanitized test programs that draw nothing with GL. The fast
// unwinder stops at the first system library built without frame pointers,
// so a leak inside Qt would show without the frames its suppression names;
// these programs can afford full unwinding (GL programs cannot: Mesa's
// driver deadlocks under it). Options given in ASAN_OPTIONS still win.
extern "C" const char *__asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
