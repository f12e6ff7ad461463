// The administrator password: its file (created with the default, kept,
// read as hostile input), the check, and the ediepwd window's four checks.
#include "admin_password.h"
#include "ediepwd.h"
#include "message_box_catcher.h"
#include "setup_test_env.h"
#include "ui_ediepwd.h"

#include <QApplication>
#include <QIcon>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using adminpassword::Check;

namespace {

// The folder's path is the environment's bin path with ".ad" appended; SetUp and TearDown remove
// the whole folder so each test starts with no password file.
std::string folder() { return setuptest::env().bin + ".ad"; }
std::string file() { return folder() + "/.ppds_qzpdouble"; }
// Gives the stored form of a text: its UTF-8 bytes in Base64, so multi-byte characters are kept
// exactly and the file holds only ASCII.
std::string b64(const QString &s) { return s.toUtf8().toBase64().toStdString(); }

class PasswordFile : public ::testing::Test {
protected:
    void SetUp() override { fs::remove_all(folder()); }
    void TearDown() override { fs::remove_all(folder()); }
    // The file as the package's installation leaves it.
    static void install(const std::string &content)
    {
        fs::create_directories(folder());
        // The explicit chmod calls fix 0755 and 0666 whatever the process umask would have
        // narrowed the created modes to.
        chmod(folder().c_str(), 0755);
        setuptest::writeFile(file(), content);
        chmod(file().c_str(), 0666);
    }
};

TEST_F(PasswordFile, AMissingFileIsCreatedWithTheDefaultWhichIsAccepted)
{
    // The first check finds no file, creates it with the default and then compares, so the default
    // entered is accepted.
    EXPECT_EQ(adminpassword::check(QStringLiteral("6391")), Check::Accepted);
    EXPECT_EQ(setuptest::readFile(file()), "NjM5MQ==");
    // Every user reaches the folder and may read and change the file.
    EXPECT_EQ(setuptest::mode(folder()), 0755);
    EXPECT_EQ(setuptest::mode(file()), 0666);
    // A near miss and an empty QString are both refused against the default.
    EXPECT_EQ(adminpassword::check(QStringLiteral("6390")), Check::Refused);
    EXPECT_EQ(adminpassword::check(QString()), Check::Refused);
}

TEST_F(PasswordFile, TheUmaskDoesNotNarrowTheCreatedModes)
{
    // A 077 mask would strip all group and other bits from plainly created modes; the old mask is
    // restored before any expectation so later tests run with it.
    const mode_t old = umask(077);
    const Check c = adminpassword::check(QStringLiteral("6391"));
    umask(old);
    EXPECT_EQ(c, Check::Accepted);
    EXPECT_EQ(setuptest::mode(folder()), 0755);
    EXPECT_EQ(setuptest::mode(file()), 0666);
}

TEST_F(PasswordFile, AnExistingPasswordIsNeverReset)
{
    // The installed password is not the default: check must neither accept the default nor rewrite
    // the file.
    install(b64(QStringLiteral("abcd")));
    EXPECT_EQ(adminpassword::check(QStringLiteral("6391")), Check::Refused);
    EXPECT_EQ(adminpassword::check(QStringLiteral("abcd")), Check::Accepted);
    EXPECT_EQ(setuptest::readFile(file()), b64(QStringLiteral("abcd")));
}

TEST_F(PasswordFile, StoredContentIsReadAsItsFirstTokenCutAtAZeroByte)
{
    struct Row {
        std::string content;
        QString accepted;
        QString refused;
    };
    // The explicit length 5 keeps the zero byte that a C string would end at, so the decoded bytes
    // that reach check still contain it and only "ab" must match.
    const std::string withZero = QByteArray("ab\0cd", 5).toBase64().toStdString();
    // Each row stores content, then expects one entry accepted and a near miss refused; for the
    // empty and oversized files only an empty QString is accepted and the default is refused, so
    // an existing unusable file is not replaced.
    const Row rows[] = {
        {"YWJjZA==", QStringLiteral("abcd"), QStringLiteral("ABCD")},          // case-sensitive
        {"  YWJjZA==\n", QStringLiteral("abcd"), QStringLiteral("abc")},       // blanks around it
        {"YWJjZA== bm90IHRoaXM=", QStringLiteral("abcd"), QStringLiteral("not this")},
        {withZero, QStringLiteral("ab"), QStringLiteral("abcd")},
        {b64(QStringLiteral("管理员密码")), QStringLiteral("管理员密码"), QStringLiteral("管理员")},
        {"", QString(), QStringLiteral("6391")},                              // empty file
        {std::string(100000, 'A'), QString(), QStringLiteral("6391")},         // oversized, read in part
    };
    for (const Row &r : rows) {
        // Only the first 40 characters go into the trace, so the 100000-character row cannot flood
        // the failure output.
        SCOPED_TRACE(r.content.substr(0, 40));
        install(r.content);
        EXPECT_EQ(adminpassword::check(r.accepted), Check::Accepted);
        EXPECT_EQ(adminpassword::check(r.refused), Check::Refused);
    }
}

TEST_F(PasswordFile, AFileThatCannotBeMadeOrOpenedIsAFileError)
{
    // The folder's name is taken by a plain file: nothing can be created.
    setuptest::writeFile(folder(), "");
    // With a plain file where the folder belongs nothing can be created, and check reports
    // FileError rather than Refused.
    EXPECT_EQ(adminpassword::check(QStringLiteral("6391")), Check::FileError);
    fs::remove(folder());
    // A link in place of the file is not followed.
    fs::create_directories(folder());
    setuptest::writeFile(setuptest::env().root + "/elsewhere", "NjM5MQ==");
    // The link's target holds the same content the default would have, so a FileError here can
    // come only from the link itself.
    fs::create_symlink(setuptest::env().root + "/elsewhere", file());
    EXPECT_EQ(adminpassword::check(QStringLiteral("6391")), Check::FileError);
    fs::remove(file());
    // Neither is a folder or a pipe.
    fs::create_directory(file());
    EXPECT_EQ(adminpassword::check(QStringLiteral("6391")), Check::FileError);
    fs::remove(file());
    // ASSERT stops the test if the pipe cannot be made, since the next expectation would otherwise
    // test an empty path.
    ASSERT_EQ(mkfifo(file().c_str(), 0666), 0);
    EXPECT_EQ(adminpassword::check(QStringLiteral("6391")), Check::FileError);
}

// What an ordinary user (nobody) gets from check(): runs it in a child
// process under that user id.  -1 when the child could not switch.
int checkAsOrdinaryUser(const QString &entered)
{
    // Only the child switches ids; the parent stays root for the remaining tests.
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first because after setuid to an unprivileged id the process may no
        // longer call setgid.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(99);
        // Each result maps to an exit status 0, 1 or 2; status 3 marks a value outside the three.
        switch (adminpassword::check(entered)) {
        case Check::Accepted: _exit(0);
        case Check::Refused: _exit(1);
        case Check::FileError: _exit(2);
        }
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal, or one that exited 99 after failing to switch, gives -1 so it
    // cannot pass for a check result.
    return WIFEXITED(status) && WEXITSTATUS(status) != 99 ? WEXITSTATUS(status) : -1;
}

TEST_F(PasswordFile, AnOrdinaryUserUsesTheInstalledFileAndCannotCreateOne)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "switching to an ordinary user needs root";
    // bin/ belongs to root (0755), as installed: an ordinary user cannot
    // create the folder, and the check reports the file error.
    chmod(setuptest::env().bin.c_str(), 0755);
    // 2 is the child's code for FileError.
    EXPECT_EQ(checkAsOrdinaryUser(QStringLiteral("6391")), 2);
    EXPECT_FALSE(setuptest::exists(folder()));
    // With the folder and file of the installation the user's check works.
    install("NjM5MQ==");
    // 0 is Accepted and 1 Refused, now read through the installed world-readable file.
    EXPECT_EQ(checkAsOrdinaryUser(QStringLiteral("6391")), 0);
    EXPECT_EQ(checkAsOrdinaryUser(QStringLiteral("6390")), 1);
}

// ---- ediepwd -------------------------------------------------------------

class PasswordWindow : public PasswordFile {
protected:
    // Every window test starts from an installed non-default password, so a kept password can be
    // told from a reset one.
    void SetUp() override
    {
        PasswordFile::SetUp();
        install(b64(QStringLiteral("old-secret")));
        window.show();
    }
    // Enters the two texts and presses "确定".
    void submit(const QString &password, const QString &again)
    {
        // The fields are set directly and the click runs the window's handler before submit
        // returns, so the results can be checked right after.
        window.ui->pssdedit->setText(password);
        window.ui->pssdedit2->setText(again);
        window.ui->ok->click();
    }
    ediepwd window;
    // Records each message box the window raises, read back as boxes.boxes with title, text and
    // buttons, and emptied with clear().
    setuptest::MessageBoxCatcher boxes;
};

TEST_F(PasswordWindow, FormHasItsObjectsAndTexts)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("修改密码"));
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.ui->label_3->text(), QStringLiteral("请输入新密码"));
    EXPECT_EQ(window.ui->label_4->text(), QStringLiteral("请确认新密码"));
    EXPECT_EQ(window.ui->pssdedit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.ui->pssdedit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.ui->ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(window.ui->cancel->text(), QStringLiteral("取消"));
    // label_9 shows the logo through its style sheet, so the test looks for the resource path in
    // the sheet's text.
    EXPECT_TRUE(window.ui->label_9->styleSheet().contains(QStringLiteral(":/new/prefix1/pic/MORV-LOG.PNG")));
    EXPECT_EQ(window.ui->label_9->objectName(), QStringLiteral("label_9"));
}

TEST_F(PasswordWindow, RefusedEntriesShowTheirMessageClearBothFieldsAndKeepThePassword)
{
    // forty plus one character gives 41, one past the longest accepted length.
    const QString forty(40, QLatin1Char('a'));
    struct Row {
        QString password, again, message;
    };
    // Lengths count characters, not bytes: three characters of nine UTF-8 bytes are too short and
    // 41 of one BMP character too long; an empty first field is reported even when the second is
    // filled.
    const Row rows[] = {
        {QString(), QString(), QStringLiteral("输入密码为空!")},
        {QString(), QStringLiteral("abcd"), QStringLiteral("输入密码为空!")},
        {forty + QLatin1Char('a'), forty + QLatin1Char('a'), QStringLiteral("输入密码过长!")},
        {QString(41, QChar(0x5BC6)), QString(41, QChar(0x5BC6)), QStringLiteral("输入密码过长!")},
        {QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("输入密码过短!")},
        {QStringLiteral("管理员"), QStringLiteral("管理员"), QStringLiteral("输入密码过短!")},
        // Too short is told before the entries differ.
        {QStringLiteral("abc"), QStringLiteral("xyz"), QStringLiteral("输入密码过短!")},
        {QStringLiteral("abcd"), QStringLiteral("abce"), QStringLiteral("两次输入密码不同，请重新输入!")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.password.toStdString() + " / " + r.again.toStdString());
        // Cleared each row so the single expected box belongs to this row only.
        boxes.clear();
        submit(r.password, r.again);
        // ASSERT, because boxes[0] below would be out of range without a box.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("错误"));
        EXPECT_EQ(boxes.boxes[0].text, r.message);
        EXPECT_EQ(boxes.boxes[0].buttons, QStringList{QStringLiteral("确定")});
        EXPECT_TRUE(window.ui->pssdedit->text().isEmpty());
        EXPECT_TRUE(window.ui->pssdedit2->text().isEmpty());
        EXPECT_TRUE(window.isVisible());
        // After every refused row both the file bytes and the check still give the installed
        // password.
        EXPECT_EQ(setuptest::readFile(file()), b64(QStringLiteral("old-secret")));
        EXPECT_EQ(adminpassword::check(QStringLiteral("old-secret")), Check::Accepted);
    }
}

TEST_F(PasswordWindow, AcceptedPasswordsAreStoredAsBase64OfUtf8AndHoldFromTheNextCheck)
{
    // The 40-character rows show the upper length bound is inclusive.
    const QString rows[] = {
        QStringLiteral("abcd"),
        QString(40, QLatin1Char('z')),
        QStringLiteral("管理员密码"),
        QString(40, QChar(0x5BC6)),
        // Four characters outside the BMP: eight UTF-16 units, still four.
        QString::fromUtf8("\xF0\x9F\x96\xA8\xF0\x9F\x96\xA8\xF0\x9F\x96\xA8\xF0\x9F\x96\xA8"),
    };
    QString previous = QStringLiteral("old-secret");
    // The rows run in order on one window; each new password must replace the one before, kept in
    // previous, which check must then refuse.
    for (const QString &pw : rows) {
        SCOPED_TRACE(pw.toStdString());
        boxes.clear();
        // A success hides the window, so it is shown again for the next row.
        window.show();
        submit(pw, pw);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("提示"));
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("密码修改成功，请使用新密码!"));
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(setuptest::readFile(file()), b64(pw));
        EXPECT_EQ(adminpassword::check(pw), Check::Accepted);
        EXPECT_EQ(adminpassword::check(previous), Check::Refused);
        // Rewriting the password keeps mode 0666, so ordinary users can still change it later.
        EXPECT_EQ(setuptest::mode(file()), 0666);
        previous = pw;
    }
}

TEST_F(PasswordWindow, AMissingFileIsToldAndNothingIsCreated)
{
    // Only the file is removed and the folder stays; unlike check, the window must report the loss
    // and create nothing.
    fs::remove(file());
    submit(QStringLiteral("abcd"), QStringLiteral("abcd"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("文件丢失，请重新安装!"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(setuptest::exists(file()));
}

TEST_F(PasswordWindow, CancelClosesWithoutAChange)
{
    window.ui->pssdedit->setText(QStringLiteral("abcd"));
    window.ui->pssdedit2->setText(QStringLiteral("abcd"));
    window.ui->cancel->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(setuptest::readFile(file()), b64(QStringLiteral("old-secret")));
}

TEST_F(PasswordWindow, ALanguageChangeReappliesTheFormTexts)
{
    window.ui->label_3->setText(QStringLiteral("changed"));
    window.setWindowTitle(QStringLiteral("changed"));
    // The event is sent straight to the window, which reapplies its form texts over the values
    // changed just above.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&window, &change);
    EXPECT_EQ(window.ui->label_3->text(), QStringLiteral("请输入新密码"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("修改密码"));
}

}  // namespace
