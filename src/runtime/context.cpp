/*
 * A Session holds what every context shares: the UI, the folders, the globals and the position
 * store. Each Context owns one slot per FileId. A slot's buffer and RecordFile are created only on
 * first request, and the destructor closes any file still open.
 */
#include "runtime/context.h"

#include "runtime/positions.h"

namespace tdx::rt {

Session::Session(Ui& ui, std::filesystem::path folder) : Session(ui, folder, RecordPlace(folder)) {}

Session::Session(Ui& ui, std::filesystem::path folder, RecordPlace records)
    : ui_(&ui),
      folder_(std::move(folder)),
      records_(std::move(records)),
      positions_(std::make_unique<PositionStore>(folder_ / kSettingsFileName)) {}

Session::~Session() = default;

Context::Context(Session& session) : session_(&session) {}

Context::~Context() {
  for (auto& s : slots_)
    if (s.file && s.file->isOpen()) s.file->close();
}

Context::Slot& Context::slot(FileId id) { return slots_[static_cast<int>(id)]; }

RecordBuffer& Context::buf(FileId id) {
  auto& s = slot(id);
  if (!s.buffer) {
    // A new buffer is cleared at once, so a record never read shows the cleared state.
    s.buffer = std::make_unique<RecordBuffer>(fileDef(id));
    s.buffer->clear();
  }
  return *s.buffer;
}

RecordFile& Context::file(FileId id) {
  auto& s = slot(id);
  // The file object is created but not opened, so it may still be closed.
  if (!s.file) s.file = std::make_unique<RecordFile>(fileDef(id), session_->records());
  return *s.file;
}

int& Context::uses(FileId id) { return slot(id).uses; }

}  // namespace tdx::rt
