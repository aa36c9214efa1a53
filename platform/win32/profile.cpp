#include "platform/win32/profile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One line of the file as it stands, without its line end.
struct Line {
  std::string text;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (IsBlank(s[a]) || s[a] == '\r')) a++;
  while (b > a && (IsBlank(s[b - 1]) || s[b - 1] == '\r')) b--;
  return s.substr(a, b - a);
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

enum ReadResult { kReadError = -1, kMissing = 0, kRead = 1 };

// Reads the file into lines.
ReadResult ReadLines(const char* fileName, std::vector<Line>& lines) {
  lines.clear();
  FILE* f = fopen(fileName, "rb");
  if (!f) return errno == ENOENT ? kMissing : kReadError;
  std::string cur;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
    for (size_t i = 0; i < n; i++) {
      char c = buf[i];
      if (c == '\n') {
        if (!cur.empty() && cur.back() == '\r') cur.pop_back();
        lines.push_back({cur});
        cur.clear();
      } else {
        cur.push_back(c);
      }
    }
  }
  if (!cur.empty()) {
    if (cur.back() == '\r') cur.pop_back();
    lines.push_back({cur});
  }
  bool failed = ferror(f) != 0;
  fclose(f);
  return failed ? kReadError : kRead;
}

// A "[name]" line: the trimmed name inside the brackets.
bool SectionName(const std::string& text, std::string& name) {
  std::string t = Trim(text);
  if (t.size() < 2 || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// A key line: the trimmed key before '=' and the trimmed value after it. A line without
// '=' is a key with an empty value. Blank lines are no keys.
bool KeyValue(const std::string& text, std::string& key, std::string& value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) {
    key = t;
    value.clear();
    return true;
  }
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  // One pair of matching quotes around the value is not part of it.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return true;
}

// The range [begin, end) of the body lines of the first section of that name; begin is
// the index of the section line itself. False when there is none.
bool FindSection(const std::vector<Line>& lines, const char* section, size_t& head, size_t& end) {
  std::string name;
  for (size_t i = 0; i < lines.size(); i++) {
    if (SectionName(lines[i].text, name) && SameName(name, section)) {
      head = i;
      end = i + 1;
      while (end < lines.size() && !SectionName(lines[end].text, name)) end++;
      return true;
    }
  }
  return false;
}

// Index of the first line of key in [from, to), or -1.
long FindKey(const std::vector<Line>& lines, size_t from, size_t to, const char* key,
             std::string* value) {
  std::string k, v;
  for (size_t i = from; i < to; i++) {
    if (KeyValue(lines[i].text, k, v) && SameName(k, key)) {
      if (value) *value = v;
      return (long)i;
    }
  }
  return -1;
}

DWORD CopyOut(const std::string& text, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  DWORD n = (DWORD)text.size();
  if (n > size - 1) n = size - 1;
  memcpy(out, text.data(), n);
  out[n] = 0;
  return n;
}

// A double-NUL list of names; a list cut short still ends in two NULs, and the count is
// size - 2 as the system reports it.
DWORD CopyList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  if (size == 1) {
    out[0] = 0;
    return 0;
  }
  DWORD pos = 0;
  for (const std::string& n : names) {
    if (pos + n.size() + 2 > size) {
      // Cut: keep what fits of this name, then the two NULs.
      DWORD room = size - 2 - pos;
      memcpy(out + pos, n.data(), room);
      out[size - 2] = 0;
      out[size - 1] = 0;
      return size - 2;
    }
    memcpy(out + pos, n.data(), n.size());
    pos += (DWORD)n.size();
    out[pos++] = 0;
  }
  out[pos] = 0;
  if (pos == 0 && size > 1) out[1] = 0;
  return pos;
}

// Writes the lines to a temporary file beside the target, flushes it to disk and renames
// it over the target.
bool WriteLines(const char* fileName, const std::vector<Line>& lines) {
  std::string tmp = std::string(fileName) + ".XXXXXX";
  std::vector<char> tmpName(tmp.begin(), tmp.end());
  tmpName.push_back(0);
  int fd = mkstemp(tmpName.data());
  if (fd < 0) return false;
  std::string body;
  for (const Line& l : lines) {
    body += l.text;
    body += "\r\n";
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < body.size()) {
    ssize_t w = write(fd, body.data() + done, body.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else {
      done += (size_t)w;
    }
  }
  // Keep the permissions of the old file; a new one gets the usual mode.
  struct stat st;
  if (ok) {
    if (stat(fileName, &st) == 0)
      fchmod(fd, st.st_mode & 07777);
    else
      fchmod(fd, 0644);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmpName.data(), fileName) != 0) ok = false;
  if (!ok) unlink(tmpName.data());
  return ok;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out,
                               DWORD size, LPCSTR fileName) {
  std::string def = defaultValue ? defaultValue : "";
  // Trailing blanks of the default are not part of it.
  while (!def.empty() && def.back() == ' ') def.pop_back();
  std::vector<Line> lines;
  bool have = fileName && ReadLines(fileName, lines) == kRead;

  if (!section) {
    std::vector<std::string> names;
    std::string name;
    if (have)
      for (const Line& l : lines)
        if (SectionName(l.text, name)) names.push_back(name);
    return CopyList(names, out, size);
  }
  size_t head = 0, end = 0;
  bool found = have && FindSection(lines, section, head, end);
  if (!key) {
    std::vector<std::string> names;
    if (found) {
      std::string k, v;
      for (size_t i = head + 1; i < end; i++)
        if (KeyValue(lines[i].text, k, v)) names.push_back(k);
    }
    return CopyList(names, out, size);
  }
  std::string value;
  if (found && FindKey(lines, head + 1, end, key, &value) >= 0) return CopyOut(value, out, size);
  return CopyOut(def, out, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section && !key && !value) return FALSE;  // cache flush: nothing is cached
  if (!section || !fileName || !fileName[0]) return FALSE;
  std::vector<Line> lines;
  // A missing file starts empty; one that cannot be read is never replaced.
  if (ReadLines(fileName, lines) == kReadError) return FALSE;

  // A value is one line: it ends at its first line break.
  std::string val;
  if (value) {
    val = value;
    size_t cut = val.find_first_of("\r\n");
    if (cut != std::string::npos) val.resize(cut);
  }

  size_t head = 0, end = 0;
  bool found = FindSection(lines, section, head, end);
  if (!key) {
    if (!found) return TRUE;
    lines.erase(lines.begin() + (long)head, lines.begin() + (long)end);
    return WriteLines(fileName, lines) ? TRUE : FALSE;
  }
  if (!found) {
    if (!value) return TRUE;
    lines.push_back({std::string("[") + section + "]"});
    lines.push_back({std::string(key) + "=" + val});
    return WriteLines(fileName, lines) ? TRUE : FALSE;
  }
  long at = FindKey(lines, head + 1, end, key, nullptr);
  if (!value) {
    if (at < 0) return TRUE;
    lines.erase(lines.begin() + at);
  } else if (at >= 0) {
    lines[(size_t)at].text = std::string(key) + "=" + val;
  } else {
    // After the section's last non-blank line.
    size_t pos = end;
    while (pos > head + 1 && Trim(lines[pos - 1].text).empty()) pos--;
    lines.insert(lines.begin() + (long)pos, {std::string(key) + "=" + val});
  }
  return WriteLines(fileName, lines) ? TRUE : FALSE;
}
