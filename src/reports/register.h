#pragma once
// The procedures of this folder, made known to the program by name.

namespace tdx::rt { class Program; }

namespace tdx::reports {
void registerProcedures(rt::Program& program);
// The command line's own forms of window procedures (`tendrix run`), in
// place of the windows: the bid check prints its findings and ends.
void registerCommandLineForms(rt::Program& program);
}
