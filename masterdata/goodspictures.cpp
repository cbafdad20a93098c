/*
 * Keeps goods pictures as JPEG files in the program's picture folder and provides the camera
 * capture dialog and the picture viewer. Pictures reach the folder in two ways: savePic copies or
 * converts an existing image file, and the capture dialog writes the camera's last frame as JPEG.
 * makeCamera supplies cameras: an installed factory when one is set, else the system default
 * camera in multimedia builds, else a camera that is never available. The capture dialog creates
 * its camera once, starts it on each activation, feeds frames to the live view through onFrame and
 * stops it on close.
 */
#include "goodspictures.h"

#include "apppaths.h"
#include "dialogs.h"
#include "wholefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#ifdef PALVEX_HAS_MULTIMEDIA
#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#endif

using namespace Qt::Literals::StringLiterals;

namespace GoodsPictures {

namespace {

// True when WholeFile::write returns an empty string, so any returned text counts as failure.
bool writeAtomically(const QString &target, const QByteArray &bytes)
{
    return WholeFile::write(target, bytes).isEmpty();
}

// Draws the image onto an opaque white RGB32 canvas of the same size before encoding, so
// transparent pixels come out white.
QByteArray jpegOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: flatten on white first.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    // Quality 90 on Qt's 0 to 100 scale.
    flat.save(&buffer, "JPG", 90);
    return bytes;
}

} // namespace

QString folder()
{
    const QString dir = AppPaths::path(u"picture"_s);
    // Runs on every call; when the folder already exists there is nothing to make.
    QDir().mkpath(dir);
    return dir;
}

QString path(const QString &fileName)
{
    // Called only for its side effect, so the folder exists before a path into it is returned.
    folder();
    return AppPaths::pictureFile(fileName);
}

bool canStore(const QString &name)
{
    if (!path(name).isEmpty())
        return true;
    Dialogs::messages().information(codeNotAFileName);
    return false;
}

QString savePic(const QString &source, const QString &name)
{
    const QString target = path(name);
    if (target.isEmpty())
        return {};
    const QString extension = QFileInfo(source).suffix().toLower();
    QByteArray bytes;
    // Only the lower-cased suffix decides: a .JPG file is copied as read, while a .jpeg file falls
    // to the last branch and writes nothing.
    if (extension == u"jpg") {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        bytes = file.readAll();
    } else if (extension == u"bmp" || extension == u"gif" || extension == u"png") {
        QImageReader reader(source);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        bytes = jpegOf(image);
    } else {
        return {};
    }
    // The target path is returned only when the write reported no error.
    return writeAtomically(target, bytes) ? target : QString();
}

} // namespace GoodsPictures

// ---- Cameras ----------------------------------------------------------------

namespace {

// No camera: "拍照" stays disabled.
class NoCamera : public Camera
{
public:
    bool isAvailable() const override { return false; }
    void start() override {}
    void stop() override {}
    std::optional<QImage> capture() override { return std::nullopt; }
};

#ifdef PALVEX_HAS_MULTIMEDIA
// The system's default camera; its frames arrive through a video sink and
// the last one is what a capture takes.
class SystemCamera : public Camera
{
public:
    SystemCamera()
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        // Without a default input m_camera stays null, so isAvailable is false and start and stop
        // do nothing.
        if (device.isNull())
            return;
        m_camera = std::make_unique<QCamera>(device);
        m_session.setCamera(m_camera.get());
        m_session.setVideoSink(&m_sink);
        // Runs for each frame: it keeps the latest converted image for capture and passes it to
        // onFrame only when a handler is set and the conversion produced an image.
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, [this](const QVideoFrame &frame) {
            m_last = frame.toImage();
            if (onFrame && !m_last.isNull())
                onFrame(m_last);
        });
    }
    bool isAvailable() const override { return m_camera != nullptr; }
    void start() override
    {
        if (m_camera)
            m_camera->start();
    }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
    }
    std::optional<QImage> capture() override
    {
        // Either no frame has arrived yet or the last one could not be converted.
        if (m_last.isNull())
            return std::nullopt;
        return m_last;
    }

private:
    // Declared first, so it is destroyed after the session and sink that refer to it.
    std::unique_ptr<QCamera> m_camera;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    QImage m_last;
};
#endif

CameraFactory &cameraFactory()
{
    // Empty until setCameraFactory installs one; makeCamera tests it on each call.
    static CameraFactory factory;
    return factory;
}

QPixmap scaledTo(const QImage &image, const QLabel *label)
{
    // Scales to the label's current size and keeps the aspect ratio: a 640x480 frame fills a
    // 320x240 label exactly, and a 400x400 image becomes 240x240.
    return QPixmap::fromImage(image).scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void setCameraFactory(CameraFactory factory)
{
    cameraFactory() = std::move(factory);
}

std::unique_ptr<Camera> makeCamera()
{
    if (cameraFactory())
        return cameraFactory()();
#ifdef PALVEX_HAS_MULTIMEDIA
    return std::make_unique<SystemCamera>();
#else
    return std::make_unique<NoCamera>();
#endif
}

// ---- TF_Spxxgl_Pic ----------------------------------------------------------

namespace {
const QString cannotCapture = u"不能拍照，请检查摄像头！"_s;
const QString pictureMissing = u"图片不存在！"_s;
} // namespace

TF_Spxxgl_Pic::TF_Spxxgl_Pic(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Spxxgl_Pic"_s);
    setWindowTitle(u"采集照片"_s);
    m_view = new QLabel(this);
    m_view->setObjectName(u"dxCamera"_s);
    // The live view and the stored picture share the 320x240 size that scaledTo fits images into.
    m_view->setFixedSize(320, 240);
    m_view->setFrameShape(QFrame::Box);
    m_picture = new QLabel(this);
    m_picture->setObjectName(u"Image_Pic"_s);
    m_picture->setFixedSize(320, 240);
    m_picture->setFrameShape(QFrame::Box);
    m_get = new QPushButton(u"拍照"_s, this);
    m_get->setObjectName(u"btnGet"_s);
    auto *save = new QPushButton(u"保存"_s, this);
    save->setObjectName(u"btnSave"_s);
    auto *exit = new QPushButton(u"退出"_s, this);
    exit->setObjectName(u"btnExit"_s);
    connect(m_get, &QPushButton::clicked, this, [this] { capture(); });
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *pictures = new QHBoxLayout;
    pictures->addWidget(m_view);
    pictures->addWidget(m_picture);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(m_get);
    bar->addWidget(save);
    bar->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pictures);
    layout->addLayout(bar);
}

TF_Spxxgl_Pic::~TF_Spxxgl_Pic() = default;

void TF_Spxxgl_Pic::formActivate()
{
    // Everything is reset, so a reopened dialog shows no earlier capture and reports no earlier
    // path.
    m_picture->clear();
    m_view->clear();
    m_captured.reset();
    m_stored.clear();
    const QString existing = GoodsPictures::path(m_baseName + u".jpg"_s);
    // An existing picture for the base name is shown and becomes the result even if nothing new is
    // saved.
    if (!existing.isEmpty() && QFileInfo::exists(existing)) {
        m_stored = existing;
        m_picture->setPixmap(scaledTo(QImage(existing), m_picture));
    }
    // One camera per dialog, kept across activations.
    if (!m_camera)
        m_camera = makeCamera();
    // 拍照 stays disabled unless the camera reports itself available.
    m_get->setEnabled(false);
    if (m_camera->isAvailable()) {
        m_camera->onFrame = [this](const QImage &frame) { m_view->setPixmap(scaledTo(frame, m_view)); };
        m_camera->start();
        m_get->setEnabled(true);
    }
}

void TF_Spxxgl_Pic::formClose()
{
    if (m_camera)
        m_camera->stop();
}

void TF_Spxxgl_Pic::capture()
{
    const std::optional<QImage> frame = m_camera ? m_camera->capture() : std::nullopt;
    // Covers a missing camera, a camera with no frame yet and a null frame.
    if (!frame || frame->isNull()) {
        Dialogs::messages().information(cannotCapture);
        return;
    }
    m_captured = frame;
    m_picture->setPixmap(scaledTo(*frame, m_picture));
}

void TF_Spxxgl_Pic::save()
{
    const QString name = m_baseName + u".jpg"_s;
    // Without a capture nothing is written, and canStore shows its message for a base name that
    // cannot be a file name. In both cases m_stored keeps the picture found on activation.
    if (m_captured && GoodsPictures::canStore(name)) {
        const QString target = GoodsPictures::path(name);
        if (GoodsPictures::writeAtomically(target, GoodsPictures::jpegOf(*m_captured)))
            m_stored = target;
    }
    // The dialog closes as accepted in every case, including when the write failed.
    accept();
}

// ---- TF_Spxxgl_Pic2 ---------------------------------------------------------

TF_Spxxgl_Pic2::TF_Spxxgl_Pic2(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Spxxgl_Pic2"_s);
    setWindowTitle(u"图片查看"_s);
    setKeyPreview(true);
    m_picture = new QLabel(this);
    m_picture->setObjectName(u"Image_Pic"_s);
    m_picture->setMinimumSize(400, 300);
    m_picture->setAlignment(Qt::AlignCenter);
    auto *exit = new QPushButton(u"退出(Esc)"_s, this);
    exit->setObjectName(u"btnExit"_s);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 1);
    layout->addWidget(exit, 0, Qt::AlignRight);
}

void TF_Spxxgl_Pic2::formActivate()
{
    m_picture->clear();
    const QString file = GoodsPictures::path(m_fileName);
    const QImage image = file.isEmpty() ? QImage() : QImage(file);
    // A name that cannot be a file name, a missing file and an unreadable file all end here, with
    // the label left empty so hasPicture returns false.
    if (image.isNull()) {
        Dialogs::messages().information(pictureMissing);
        return;
    }
    m_picture->setPixmap(QPixmap::fromImage(image).scaled(m_picture->size(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
}

bool TF_Spxxgl_Pic2::hasPicture() const
{
    // True once formActivate has shown an image.
    return !m_picture->pixmap().isNull();
}
