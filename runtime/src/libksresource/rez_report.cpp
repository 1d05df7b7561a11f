/*
 * Sends resource-manager diagnostics to the output redirector the interface holder finds, each
 * report dropped silently while there is none, and keeps per-thread notes of a refusal and of what
 * memory ran out for until a caller takes them.
 */
#include "runtime/src/libksresource/rez_report.h"

#include <algorithm>
#include <cstring>

#include "runtime/src/core/output_redir.h"

static IKSOutputRedir* g_pOutputRedir = nullptr;
// The holder fills g_pOutputRedir; every report below checks it for null before use.
static CInterfaceHolder<IKSOutputRedir> g_OutputRedirHolder(kOutputRedirKey, &g_pOutputRedir);

namespace {

// The words noted for the calling thread, in fixed buffers: a thread-local string would need
// memory of its own the first time a thread notes something, maybe as memory runs out.
constexpr size_t kNoteSpace = 512;
thread_local char t_Refusal[kNoteSpace] = "";
thread_local char t_Out_Of_Memory[kNoteSpace] = "";

void Keep(char (&note)[kNoteSpace], const std::string& words) {
  // Words longer than 511 characters are cut off to leave room for the terminator.
  const size_t length = std::min(words.size(), kNoteSpace - 1);
  std::memcpy(note, words.data(), length);
  note[length] = '\0';
}

// Copies then clears the buffer, so a second take without a new note returns an empty string.
std::string Take(char (&note)[kNoteSpace]) {
  std::string words(note);
  note[0] = '\0';
  return words;
}

}  // namespace

void Rez_Report_ErrorV(const char* file, int line, const char* format, va_list args) {
  if (!g_pOutputRedir) return;
  // Errors go out with category 1 and level 3, details below with level 4.
  g_pOutputRedir->ReportV(1, 3, nullptr, file, line, -1, format, args);
}

void Rez_Report_Error(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Rez_Report_ErrorV(file, line, format, args);
  va_end(args);
}

void Rez_Report_DetailV(const char* file, int line, const char* format, va_list args) {
  if (!g_pOutputRedir) return;
  g_pOutputRedir->ReportV(1, 4, nullptr, file, line, -1, format, args);
}

void Rez_Report_Detail(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Rez_Report_DetailV(file, line, format, args);
  va_end(args);
}

void Rez_Report_Profile_Line(const char* format, ...) {
  if (!g_pOutputRedir) return;
  va_list args;
  va_start(args, format);
  g_pOutputRedir->ReportV(19, 1, nullptr, nullptr, 0, -1, format, args);
  va_end(args);
}

void Rez_Note_Refusal(const std::string& reason) { Keep(t_Refusal, reason); }

std::string Rez_Take_Refusal() { return Take(t_Refusal); }

void Rez_Note_Out_Of_Memory(const std::string& what) { Keep(t_Out_Of_Memory, what); }

std::string Rez_Take_Out_Of_Memory() { return Take(t_Out_Of_Memory); }
