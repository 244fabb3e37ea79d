/*
 * Builds the whole message in a std::string before handing anything over. The format comes from
 * the caller or from the table of system texts, its "%" sequences are expanded through Insert, and
 * the result goes either into the caller's buffer or into a fresh LocalAlloc block. Since output
 * comes last, a failed insert leaves the caller's buffer untouched and the size check sees the
 * final length.
 */
#include "system/FormatMessage.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "system/LocalMemory.h"

namespace {

struct SystemMessage {
  DWORD code;
  const char* text;
};

// Texts for the error codes the layer reports.
const SystemMessage kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file."},
    {ERROR_NOT_FOUND, "Element not found."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
};

// Appends one insert to out. It returns false only when there is no argument source at all, which
// FormatMessageA reports as ERROR_INVALID_PARAMETER.
bool Insert(std::string& out, int n, const std::string& form, DWORD flags, va_list* args) {
  if (!args) return false;
  DWORD_PTR value;
  if (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) {
    // With this flag args is really the address of a DWORD_PTR array, so it is cast back. Inserts
    // count from 1: "%3" reads element 2.
    value = reinterpret_cast<const DWORD_PTR*>(args)[n - 1];
  } else {
    // A va_list can only be read in order; inserts are taken in the order they first appear.
    value = va_arg(*args, DWORD_PTR);
  }
  // The form arrives without its "!" marks, so "%1!04x!" gives "04x" here and "%04x" for snprintf;
  // no form means a string.
  std::string f = "%" + (form.empty() ? std::string("s") : form);
  char buf[512];
  // The last letter of the form decides how the raw value is passed: as a string pointer, with
  // null giving empty text, or as an integer.
  if (f.back() == 's')
    std::snprintf(buf, sizeof buf, f.c_str(), value ? reinterpret_cast<const char*>(value) : "");
  else
    std::snprintf(buf, sizeof buf, f.c_str(), (unsigned long)value);
  out += buf;
  return true;
}

}  // namespace

DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize,
                     va_list* Arguments) {
  std::string format;
  // The caller's string wins when both source flags are set.
  if (dwFlags & FORMAT_MESSAGE_FROM_STRING) {
    format = lpSource ? static_cast<const char*>(lpSource) : "";
  } else if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) {
    const char* text = nullptr;
    for (const SystemMessage& m : kMessages)
      if (m.code == dwMessageId) text = m.text;
    if (!text) {
      SetLastError(ERROR_MR_MID_NOT_FOUND);
      return 0;
    }
    // None of the table's texts contains a "%", so the expansion below copies them unchanged.
    format = std::string(text) + "\r\n";
  } else {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }

  std::string out;
  if (dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) {
    out = format;
  } else {
    for (size_t i = 0; i < format.size(); ++i) {
      char c = format[i];
      // A "%" that is the last character introduces nothing and stays as text.
      if (c != '%' || i + 1 >= format.size()) {
        out += c;
        continue;
      }
      char d = format[++i];
      if (d >= '1' && d <= '9') {
        int n = d - '0';
        // At most two digits belong to the number: "%123" is insert 12 followed by a plain "3".
        if (i + 1 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9') n = n * 10 + (format[++i] - '0');
        std::string form;
        if (i + 1 < format.size() && format[i + 1] == '!') {
          size_t end = format.find('!', i + 2);
          // Without a closing "!" the form stays empty and the mark is copied as text. Otherwise i
          // stops on the closing mark and the loop's own step moves past it.
          if (end != std::string::npos) {
            form = format.substr(i + 2, end - i - 2);
            i = end;
          }
        }
        if (!Insert(out, n, form, dwFlags, Arguments)) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return 0;
        }
      } else if (d == 'n') {
        out += "\r\n";
      } else if (d == '0') {
        // "%0" ends the message; whatever follows it is dropped.
        break;
      } else {
        out += d;  // "%%", "%.", "%!" and the like give the character
      }
    }
  }

  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (!lpBuffer) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // Here lpBuffer is the address of a char* that receives the block. The caller owns it and
    // releases it with LocalFree.
    char* p = static_cast<char*>(LocalAlloc(LMEM_FIXED, out.size() + 1));
    if (!p) return 0;
    std::memcpy(p, out.c_str(), out.size() + 1);
    *reinterpret_cast<char**>(lpBuffer) = p;
    return (DWORD)out.size();
  }
  // The NUL needs room too: a text of 10 characters needs nSize of at least 11.
  if (!lpBuffer || nSize <= out.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpBuffer, out.c_str(), out.size() + 1);
  return (DWORD)out.size();
}
