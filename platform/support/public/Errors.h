// Status codes: B_OK, or a negative code naming what went wrong.
//
// Codes that have a POSIX counterpart map to and from errno (see
// platform::StatusFromErrno). Any other errno value e becomes
// B_POSIX_ERROR_BASE + e, so no host error is ever lost or reported as success.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>

enum : int32_t {
	B_GENERAL_ERROR_BASE = INT32_MIN,
	B_OS_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x1000,
	B_APP_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x2000,
	B_INTERFACE_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x3000,
	B_STORAGE_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x6000,
	B_POSIX_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x7000,
	B_TRANSLATION_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x4800,
};

enum : int32_t {
	B_OK = 0,
	B_NO_ERROR = 0,
	B_ERROR = -1,

	B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0,
	B_IO_ERROR,
	B_PERMISSION_DENIED,
	B_BAD_INDEX,
	B_BAD_TYPE,
	B_BAD_VALUE,
	B_MISMATCHED_VALUES,
	B_NAME_NOT_FOUND,
	B_NAME_IN_USE,
	B_TIMED_OUT,
	B_INTERRUPTED,
	B_WOULD_BLOCK,
	B_CANCELED,
	B_NO_INIT,
	B_BUSY,
	B_NOT_ALLOWED,
	B_BAD_DATA,
	B_DONT_DO_THAT,

	B_BAD_SEM_ID = B_OS_ERROR_BASE + 0,
	B_NO_MORE_SEMS,
	B_BAD_THREAD_ID = B_OS_ERROR_BASE + 0x100,
	B_NO_MORE_THREADS,
	B_BAD_THREAD_STATE,
	B_BAD_TEAM_ID = B_OS_ERROR_BASE + 0x200,
	B_NO_MORE_TEAMS,
	B_BAD_PORT_ID = B_OS_ERROR_BASE + 0x300,
	B_NO_MORE_PORTS,
	B_BAD_IMAGE_ID = B_OS_ERROR_BASE + 0x700,
	B_NOT_AN_EXECUTABLE,

	B_BAD_REPLY = B_APP_ERROR_BASE + 0,
	B_DUPLICATE_REPLY,
	B_MESSAGE_TO_SELF,
	B_BAD_HANDLER,
	B_ALREADY_RUNNING,
	B_LAUNCH_FAILED,
	B_AMBIGUOUS_APP_LAUNCH,
	B_UNKNOWN_MIME_TYPE,
	B_BAD_SCRIPT_SYNTAX,
	B_LAUNCH_FAILED_NO_RESOLVE_LINK,
	B_LAUNCH_FAILED_EXECUTABLE,
	B_LAUNCH_FAILED_APP_NOT_FOUND,
	B_LAUNCH_FAILED_APP_IN_TRASH,
	B_LAUNCH_FAILED_NO_PREFERRED_APP,
	B_LAUNCH_FAILED_FILES_APP_NOT_FOUND,
	B_BAD_MIME_SNIFFER_RULE,
	B_NOT_A_MESSAGE,
	B_SHUTDOWN_CANCELLED,
	B_SHUTTING_DOWN,

	B_FILE_ERROR = B_STORAGE_ERROR_BASE + 0,
	B_FILE_NOT_FOUND,
	B_FILE_EXISTS,
	B_ENTRY_NOT_FOUND,
	B_NAME_TOO_LONG,
	B_NOT_A_DIRECTORY,
	B_DIRECTORY_NOT_EMPTY,
	B_DEVICE_FULL,
	B_READ_ONLY_DEVICE,
	B_IS_A_DIRECTORY,
	B_NO_MORE_FDS,
	B_CROSS_DEVICE_LINK,
	B_LINK_LIMIT,
	B_BUSTED_PIPE,
	B_UNSUPPORTED,
	B_PARTITION_TOO_SMALL,
	B_PARTIAL_READ,
	B_PARTIAL_WRITE,

	// Named host errors without a code of their own keep their POSIX slot.
	B_BUFFER_OVERFLOW = B_POSIX_ERROR_BASE + EOVERFLOW,
	B_TOO_MANY_ARGS = B_POSIX_ERROR_BASE + E2BIG,
	B_FILE_TOO_LARGE = B_POSIX_ERROR_BASE + EFBIG,
	B_RESULT_NOT_REPRESENTABLE = B_POSIX_ERROR_BASE + ERANGE,
	B_DEVICE_NOT_FOUND = B_POSIX_ERROR_BASE + ENODEV,
	B_NO_DATA = B_POSIX_ERROR_BASE + ENODATA,
	B_NOT_SUPPORTED = B_UNSUPPORTED,
};

namespace platform {

// errno value -> status code. 0 maps to B_OK.
int32_t StatusFromErrno(int errnum);
// Status code -> errno value (B_OK -> 0; codes without a counterpart -> EIO).
int ErrorToErrno(int32_t status);
// The readable text of a status code or of a (positive) errno value.
const char* StatusText(int32_t code);

}	// namespace platform

// The platform's strerror understands its status codes as well as errno
// values; the host's strerror would print "Unknown error" for them.
inline const char* platform_strerror(int code)
{
	return platform::StatusText(code);
}
#define strerror(code) platform_strerror(code)
