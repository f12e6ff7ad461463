// ediepwd: the small window in which the administrator sets a new password
// for the fingerprint window.  The fingerprint window owns one and shows it
// (not modally) from its "修改密码" button.
#pragma once

#include <QDialog>

QT_BEGIN_NAMESPACE
namespace Ui {
class ediepwd;
}
QT_END_NAMESPACE

class ediepwd : public QDialog {
    Q_OBJECT

public:
    explicit ediepwd(QWidget *parent = nullptr);
    ~ediepwd() override;

    Ui::ediepwd *ui;

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_ok_clicked();
    void on_cancel_clicked();

private:
    void refuse(const QString &message);
};
