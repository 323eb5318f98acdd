#pragma once
// Every header of the Qt host includes this one. It compiles only where
// tendrix_runtime_qt is linked (app, and the tests, benchmarks and fuzzers
// that link app), which defines TENDRIX_LINKS_QT_HOST: a procedure library
// that includes a header of the host fails to build instead of quietly
// depending on Qt widgets (docs/architecture.md, "Layers").

#ifndef TENDRIX_LINKS_QT_HOST
#error "runtime/qt is the Qt host: only app links it (procedures use the runtime interface, runtime/window.h and runtime/ui.h)"
#endif
