#pragma once
// The program's pictures, decoded ahead of the window.
//
// Decoding the 1280x1024 backdrop takes about as long as Qt takes to connect to the
// window system and load its platform plugin, and the window cannot be drawn without it. So
// preload() starts decoding every picture on threads of their own before the application
// object exists, and TImage takes them when the form is built: by then they are ready.
// Decoding uses giflib directly rather than Qt's image plugins, which must not be loaded
// while the application object is still coming up.
//
//   pictures::preload(pictures::resourcePictures());   // first thing in the program
//   image->setPicture(pictures::load(":/assets/backdrop.gif"));
//
// Threads: preload() and load() are for the main thread; the decoding threads touch only
// their own file's bytes and image.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace pictures {

// Every GIF picture built into the program (its ":/assets" resources).
QStringList resourcePictures();
// Starts decoding each of `paths` on a thread of its own; returns at once.
void preload(const QStringList& paths);
// The picture at `path`: a preloaded one once its decode is done (waiting for it if need
// be), any other decoded now. A null image when it cannot be read or decoded.
QImage load(const QString& path);

// The first image of a GIF file, on its logical screen, as RGB32, or ARGB32 when some of
// it is transparent. A null image, and the reason in `error`, when the bytes are no GIF,
// are damaged, or describe a picture over 16384 pixels a side.
QImage decodeGif(const QByteArray& bytes, QString* error = nullptr);

} // namespace pictures
