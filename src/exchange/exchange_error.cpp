/*
 * Turns a failed system call into an exchange error whose driver text starts with the file name.
 * Not-found, no-path, denied and locked each get their own code, and any other kind gets
 * FileSystem with the system's code. The errno and error_code overloads convert their argument to
 * a platform::SystemError first, then share this mapping.
 */
#include "exchange/exchange_error.h"

#include "records/platform_file.h"

namespace tdx {

err::Error systemFailure(const platform::SystemError& e, std::string_view file) {
  using Kind = platform::SystemError::Kind;
  std::string detail = std::string(file) + ": " + e.text;
  switch (e.kind) {
    case Kind::None:
      // No failure: a default Error, with neither the file name nor the text attached.
      return {};
    case Kind::NotFound:
      return exchangeFailure(err::FileNotFound, std::move(detail));
    case Kind::NoPath:
      return exchangeFailure(err::PathNotFound, std::move(detail));
    case Kind::Denied:
      return exchangeFailure(err::AccessDenied, std::move(detail));
    case Kind::Locked:
      // Windows: a spreadsheet holding the file with a share mode of its own.
      return exchangeFailure(err::FileLocked, std::move(detail));
    default:
      // Keeps the system's own code next to FileSystem, so a code this switch does not name is not
      // lost.
      return err::Error::driver(err::FileSystem, e.code, std::move(detail));
  }
}

err::Error systemFailure(int errnum, std::string_view file) {
  return systemFailure(platform::fromErrno(errnum), file);
}

err::Error systemFailure(const std::error_code& ec, std::string_view file) {
  return systemFailure(platform::fromErrorCode(ec), file);
}

}  // namespace tdx
