/*
 * Words a Win32 error code in two steps: errno_of folds related codes into one errno value, and
 * reason gives that value a fixed English text. ERROR_PATH_NOT_FOUND and ERROR_BAD_NETPATH thus
 * both become ENOENT and read "No such file or directory". Codes outside the table get the
 * system's own message from error_text.
 */
#include "win32/error_text.h"

#include <windows.h>

#include <cerrno>

#include "win32/wide_text.h"

namespace torv::win32 {

int errno_of(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANNOT_MAKE: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: return EIO;
    case ERROR_INVALID_HANDLE: return EBADF;
    // The sharing and lock violations end here too, so a caller of errno_of alone gets 0 for them.
    default: return 0;
  }
}

std::string reason(unsigned long code) {
  switch (code) {
    // Another program holds the file open without letting others change it.
    case ERROR_SHARING_VIOLATION:
    // Decided before errno_of, whose 0 would send these two to the system's message.
    case ERROR_LOCK_VIOLATION: return "Device or resource busy (the file is open in another program)";
    default: break;
  }
  // Each nonzero value errno_of returns has a case here; one added there without a text here would
  // get the system's message instead.
  switch (errno_of(code)) {
    case ENOENT: return "No such file or directory";
    case EACCES: return "Permission denied";
    case EEXIST: return "File exists";
    case ENOSPC: return "No space left on device";
    case EMFILE: return "Too many open files";
    case ENOMEM: return "Cannot allocate memory";
    case ENAMETOOLONG: return "File name too long";
    case ENOTDIR: return "Not a directory";
    case EXDEV: return "Invalid cross-device link";
    case EPIPE: return "Broken pipe";
    case EIO: return "Input/output error";
    case EBADF: return "Bad file descriptor";
    default: return error_text(code);
  }
}

}  // namespace torv::win32
