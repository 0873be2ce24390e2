#pragma once
// Vestora's four pictures: the paper backdrop, the start picture with its two language
// buttons, and the Korean and English selection sheets with their category labels. Every
// button and label is placed from the hot spot offsets in Geometry.h, through
// geometry::spotInPicture, so the painted controls lie under the window's click areas.

#include "Labels.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <vector>

namespace artwork {

enum class Picture { Backdrop, Start, Select, SelectEng };

inline constexpr std::array<Picture, 4> kPictures{Picture::Backdrop, Picture::Start,
                                                  Picture::Select, Picture::SelectEng};

QString fileName(Picture picture);
QSize pictureSize(Picture picture);

// The buttons and labels painted in the picture, each with its click area's rectangle.
std::vector<HotLabel> hotLabels(Picture picture);

// Draws the picture in full colour; without labels it shows what lies beneath them.
QImage render(Picture picture, bool withLabels = true);

} // namespace artwork
