/*
 * Translates between the host's errno values and the platform's status codes, and gives a text for
 * either. The sign tells them apart: positive numbers are errnos, negative ones are status codes,
 * and 0 is success. Common errors go through a table of pairs that both directions search; other
 * errnos are shifted into a range of status codes above B_POSIX_ERROR_BASE, from which they can be
 * recovered unchanged.
 */
#include <Errors.h>

#include <cerrno>
#include <cstdio>

// The host's strerror, not the platform's macro.
#undef strerror

namespace platform {

namespace {

// One row of the translation table, read from left to right by StatusFromErrno and from right to
// left by ErrorToErrno. Several errnos may share a status: ENOSPC and EDQUOT both become
// B_DEVICE_FULL, which turns back into ENOSPC because that row comes first. Reordering such rows
// changes what callers get.
struct ErrnoPair {
	int errnum;
	int32_t status;
};

// First match wins in both directions, so the preferred pairing comes first.
constexpr ErrnoPair kErrnoPairs[] = {
	{ENOMEM, B_NO_MEMORY},
	{EIO, B_IO_ERROR},
	{EACCES, B_PERMISSION_DENIED},
	{EINVAL, B_BAD_VALUE},
	{ETIMEDOUT, B_TIMED_OUT},
	{EINTR, B_INTERRUPTED},
	{EAGAIN, B_WOULD_BLOCK},
	{ECANCELED, B_CANCELED},
	{EBUSY, B_BUSY},
	{EPERM, B_NOT_ALLOWED},
	{EBADMSG, B_BAD_DATA},
	{EEXIST, B_FILE_EXISTS},
	{ENOENT, B_ENTRY_NOT_FOUND},
	{ENAMETOOLONG, B_NAME_TOO_LONG},
	{ENOTDIR, B_NOT_A_DIRECTORY},
	{ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
	{ENOSPC, B_DEVICE_FULL},
	{EDQUOT, B_DEVICE_FULL},
	{EROFS, B_READ_ONLY_DEVICE},
	{EISDIR, B_IS_A_DIRECTORY},
	{EMFILE, B_NO_MORE_FDS},
	{ENFILE, B_NO_MORE_FDS},
	{EXDEV, B_CROSS_DEVICE_LINK},
	{ELOOP, B_LINK_LIMIT},
	{EPIPE, B_BUSTED_PIPE},
	{ENOTSUP, B_UNSUPPORTED},
	{ENOSYS, B_UNSUPPORTED},
	{ESRCH, B_BAD_THREAD_ID},
	{EBADF, B_FILE_ERROR},
	{ENOEXEC, B_NOT_AN_EXECUTABLE},
};

// The texts are string literals, so pointers to them stay valid for the whole run.
struct StatusName {
	int32_t status;
	const char* text;
};

// Searched from the top by StatusText. A status without a row here still gets a text there, so a
// new code works before it is added, but only with a general message.
constexpr StatusName kStatusTexts[] = {
	{B_OK, "No error"},
	{B_ERROR, "General system error"},
	{B_NO_MEMORY, "Out of memory"},
	{B_IO_ERROR, "I/O error"},
	{B_PERMISSION_DENIED, "Permission denied"},
	{B_BAD_INDEX, "Index not in range for the data set"},
	{B_BAD_TYPE, "Bad argument type passed to function"},
	{B_BAD_VALUE, "Invalid argument"},
	{B_MISMATCHED_VALUES, "Mismatched values passed to function"},
	{B_NAME_NOT_FOUND, "Name not found"},
	{B_NAME_IN_USE, "Name in use"},
	{B_TIMED_OUT, "Operation timed out"},
	{B_INTERRUPTED, "Interrupted system call"},
	{B_WOULD_BLOCK, "Operation would block"},
	{B_CANCELED, "Operation canceled"},
	{B_NO_INIT, "Initialization failed"},
	{B_BUSY, "Device/File/Resource busy"},
	{B_NOT_ALLOWED, "Operation not allowed"},
	{B_BAD_DATA, "Bad data"},
	{B_DONT_DO_THAT, "No, don't do that"},
	{B_BAD_SEM_ID, "Bad semaphore ID"},
	{B_NO_MORE_SEMS, "No more semaphores"},
	{B_BAD_THREAD_ID, "Bad thread ID"},
	{B_NO_MORE_THREADS, "No more threads"},
	{B_BAD_THREAD_STATE, "Thread is inappropriate state"},
	{B_BAD_TEAM_ID, "Operation on invalid team"},
	{B_NO_MORE_TEAMS, "No more teams"},
	{B_BAD_PORT_ID, "Bad port ID"},
	{B_NO_MORE_PORTS, "No more ports available"},
	{B_BAD_IMAGE_ID, "Bad image ID"},
	{B_NOT_AN_EXECUTABLE, "Not an executable"},
	{B_BAD_REPLY, "Bad reply"},
	{B_DUPLICATE_REPLY, "Duplicate reply"},
	{B_MESSAGE_TO_SELF, "Can't send message to self"},
	{B_BAD_HANDLER, "Bad handler"},
	{B_ALREADY_RUNNING, "Already running"},
	{B_LAUNCH_FAILED, "Launch failed"},
	{B_AMBIGUOUS_APP_LAUNCH, "Ambiguous app launch"},
	{B_UNKNOWN_MIME_TYPE, "Unknown MIME type"},
	{B_BAD_SCRIPT_SYNTAX, "Bad script syntax"},
	{B_LAUNCH_FAILED_NO_RESOLVE_LINK, "Could not resolve a link"},
	{B_LAUNCH_FAILED_EXECUTABLE, "File is mistakenly marked as executable"},
	{B_LAUNCH_FAILED_APP_NOT_FOUND, "Application could not be found"},
	{B_LAUNCH_FAILED_APP_IN_TRASH, "Application is in the trash"},
	{B_LAUNCH_FAILED_NO_PREFERRED_APP, "There is no preferred application for this type of file"},
	{B_LAUNCH_FAILED_FILES_APP_NOT_FOUND, "This file has a preferred app, but it could not be found"},
	{B_BAD_MIME_SNIFFER_RULE, "Bad sniffer rule"},
	{B_NOT_A_MESSAGE, "Data is not a message"},
	{B_SHUTDOWN_CANCELLED, "System shutdown cancelled"},
	{B_SHUTTING_DOWN, "System shutting down"},
	{B_FILE_ERROR, "Bad file descriptor"},
	{B_FILE_NOT_FOUND, "File not found"},
	{B_FILE_EXISTS, "File or Directory already exists"},
	{B_ENTRY_NOT_FOUND, "No such file or directory"},
	{B_NAME_TOO_LONG, "File or Directory name too long"},
	{B_NOT_A_DIRECTORY, "Not a directory"},
	{B_DIRECTORY_NOT_EMPTY, "Directory not empty"},
	{B_DEVICE_FULL, "No space left on device"},
	{B_READ_ONLY_DEVICE, "Read-only file system"},
	{B_IS_A_DIRECTORY, "Is a directory"},
	{B_NO_MORE_FDS, "Too many open files"},
	{B_CROSS_DEVICE_LINK, "Cross-device link"},
	{B_LINK_LIMIT, "Too many symbolic links"},
	{B_BUSTED_PIPE, "Broken pipe"},
	{B_UNSUPPORTED, "Operation not supported"},
	{B_PARTITION_TOO_SMALL, "Partition too small to contain filesystem"},
	{B_PARTIAL_READ, "Data read partially"},
	{B_PARTIAL_WRITE, "Data written partially"},
	{B_BUFFER_OVERFLOW, "Value too large for defined data type"},
	{B_TOO_MANY_ARGS, "Argument list too long"},
	{B_FILE_TOO_LARGE, "File too large"},
	{B_RESULT_NOT_REPRESENTABLE, "Numerical result out of range"},
	{B_DEVICE_NOT_FOUND, "No such device"},
	{B_NO_DATA, "No data available"},
};

// Size of the range for shifted errnos: values from 1 to 4095 fit. Both directions and StatusText
// must use the same limit, or a code made by one would not be recognised by the others.
constexpr int kMaxPosixSlot = 0x1000;

}	// namespace


// Accepts an errno or a status code, so a result that may already have been translated can be
// passed through again without change.
int32_t
StatusFromErrno(int errnum)
{
	if (errnum == 0)
		return B_OK;
	if (errnum < 0)
		return errnum;	// already a status code
	// The pairs are tried before the shift, so an errno with a platform equivalent gets that code
	// and callers can compare with the named constant.
	for (const ErrnoPair& pair : kErrnoPairs) {
		if (pair.errnum == errnum)
			return pair.status;
	}
	// ERANGE has no pair, so it becomes B_POSIX_ERROR_BASE + ERANGE, and ErrorToErrno subtracts
	// the base to get ERANGE back. An errno too large for the range loses its identity and becomes
	// B_ERROR.
	if (errnum < kMaxPosixSlot)
		return B_POSIX_ERROR_BASE + errnum;
	return B_ERROR;
}


int
ErrorToErrno(int32_t status)
{
	// Success and values that are already errnos pass through.
	if (status >= 0)
		return status;
	for (const ErrnoPair& pair : kErrnoPairs) {
		if (pair.status == status)
			return pair.errnum;
	}
	// The base itself is excluded: it would give 0, and a failure would then look like success.
	if (status > B_POSIX_ERROR_BASE && status < B_POSIX_ERROR_BASE + kMaxPosixSlot)
		return status - B_POSIX_ERROR_BASE;
	// A status with neither a pair nor a place in the range still has to be reported as some
	// error.
	return EIO;
}


// Takes both kinds of code. Texts that come from strerror may be overwritten by a later call to
// it, so callers should copy what they want to keep.
const char*
StatusText(int32_t code)
{
	if (code > 0)
		return ::strerror(code);
	// The table goes before the shifted range, so a code found in both gets the platform's
	// wording.
	for (const StatusName& name : kStatusTexts) {
		if (name.status == code)
			return name.text;
	}
	if (code > B_POSIX_ERROR_BASE && code < B_POSIX_ERROR_BASE + kMaxPosixSlot)
		return ::strerror(code - B_POSIX_ERROR_BASE);
	return "Unknown error";
}

}	// namespace platform
