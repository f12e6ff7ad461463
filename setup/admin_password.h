// The administrator password of the fingerprint window: its file, the
// default written when the file is missing, and the check of an entered
// password.  The password stays on this computer; it never goes to the
// printer.
//
// File: bin/.ad/.ppds_qzpdouble under the package's base directory, one
// token, the Base64 (standard alphabet, "=" padding, no line breaks) of the
// password's bytes.
#pragma once

#include <QByteArray>
#include <QString>

namespace adminpassword {

enum class Check { Accepted, Refused, FileError };

// "<base>/bin/.ad" and "<base>/bin/.ad/.ppds_qzpdouble".
QString folderPath();
QString filePath();

// The password written when the file is missing.
inline constexpr char kDefaultPassword[] = "6391";

// Length limits of a new password, in characters.
inline constexpr int kMinLength = 4;
inline constexpr int kMaxLength = 40;

// Creates the folder and the file with the default password when the file
// is missing and the user may create them.  Nothing happens when the file
// exists; failures are silent (the check then reports the file error).
void createDefaultIfMissing();

// Creates the file with the default when it is missing, then compares
// `entered` with the stored password.
Check check(const QString &entered);

// The file opened for a change of the password (it must exist), or -1.
int openForChange();
// Replaces the whole content of the file opened by openForChange() with
// the encoding of `password`; false when the write failed.
bool store(int fd, const QString &password);

// The file's content for a password.
QByteArray encode(const QString &password);

// The number of characters of a password as the length rules count them.
int characterCount(const QString &password);

}  // namespace adminpassword
