#pragma once
// Every header of the headless host includes this one. It compiles only
// where tendrix_runtime_headless is linked (app, and the tests, benchmarks
// and fuzzers that link app), which defines TENDRIX_LINKS_HEADLESS_HOST: a
// procedure library that includes a header of the host fails to build
// (docs/architecture.md, "Layers").

#ifndef TENDRIX_LINKS_HEADLESS_HOST
#error "runtime/headless is the headless host: only app links it (procedures use the runtime interface, runtime/window.h and runtime/ui.h)"
#endif
