// Catches the modal message boxes that the code under test runs: each box
// is recorded when it shows and answered with its first button from inside
// its own event loop, so exec() returns at once and no test waits on it.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct CaughtBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QStringList buttons;
    bool modal = false;
    bool hasParent = false;
    bool fixedSize = false;   // fixed-size dialog window flags
};

class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher();
    ~MessageBoxCatcher() override;

    std::vector<CaughtBox> boxes;
    // Runs while a box is up, before it is answered.
    std::function<void(const CaughtBox &)> onShow;

    QStringList texts() const;
    void clear() { boxes.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
