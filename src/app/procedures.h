#pragma once
// Every procedure of the program, registered by name.

namespace tdx::rt { class Program; }

namespace tdx::app {
void registerAllProcedures(rt::Program& program);
// After registerAllProcedures for `tendrix run`: the procedures whose
// window has a form for the command line take that form instead.
void registerCommandLineForms(rt::Program& program);
}
