// A private base directory with a WaterMark folder of small blank templates
// (a tenth of the real page sizes: the designer takes every size from its
// templates), MORV_BASE_DIR pointing at it, and helpers to drive the
// designer's widgets as a user does.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <string>

class QSlider;
class waterMark;

namespace wmtest {

// Template sizes, base and 1200 dpi, in the designer's paper order.
extern const QSize kSmallBase[5];
extern const QSize kSmall1200[5];

class Folder {
public:
    Folder();   // makes the tree and sets MORV_BASE_DIR
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    QString dir() const;                          // ".../bin/WaterMark/"
    QString path(const std::string &name) const;  // dir() + name
    // Writes blank 8-bit grey templates of these sizes (Qt's own writer).
    void writeTemplates(const QSize *base, const QSize *fine);

private:
    std::string root_;
};

// An 8-bit grey-palette picture, all white.
QImage blankIndexed(QSize size);

// A user's drag of the handle from its place to `value` (press on the
// handle, moves, release), through the slider's own mouse handling.
void dragTo(QSlider *slider, int value);
// The same as the slider does it while its handle is held: sliderMoved
// with exactly `value`.
void moveHeld(QSlider *slider, int value);

// Dark pixels (grey below one half) of an 8-bit picture.
struct Ink {
    long count = 0;
    double cx = 0, cy = 0;           // centroid
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;   // bounding box, inclusive
};
Ink inkOf(const QImage &grey);

}  // namespace wmtest
