// ProgramGrop: the launcher window of the settings tool.  Its buttons open
// the fingerprint, calibration, watermark and network address tools, and
// the help document in the PDF viewer.
#pragma once

#include <QDialog>

QT_BEGIN_NAMESPACE
namespace Ui {
class ProgramGrop;
}
QT_END_NAMESPACE

class ProgramGrop : public QDialog {
    Q_OBJECT

public:
    explicit ProgramGrop(QWidget *parent = nullptr);
    ~ProgramGrop() override;

    Ui::ProgramGrop *ui;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_6_clicked();
};
