#pragma once

#include "basedialog.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

// Goods pictures: JPEG files named after the goods code in the program
// folder's picture/ folder.
namespace GoodsPictures {

// The picture folder (made when missing) and a file in it; "" for a name
// that cannot be a file of it (AppPaths::pictureFile): a goods whose code
// cannot be a file name has no picture.
QString folder();
QString path(const QString &fileName);

inline const QString codeNotAFileName =
    QStringLiteral("商品编号中有不能用于文件名的字符，图片没有保存。");

// True when a picture can be stored as picture/<name>; otherwise tells the
// operator (codeNotAFileName), who would else believe his picture kept, and
// returns false.
bool canStore(const QString &name);

// Stores the picture file `source` as picture/<name>, by the source's
// extension without case: ".jpg" copied byte for byte; ".bmp", ".gif" and
// ".png" converted to JPEG; any other extension, a file that cannot be
// read, or a name that cannot be a file of the folder writes nothing.
// Written atomically. Returns the stored path, "" when nothing was written.
QString savePic(const QString &source, const QString &name);

} // namespace GoodsPictures

// A camera that shows a live view and hands over its current frame.
class Camera
{
public:
    virtual ~Camera() = default;
    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // The current frame; none when the camera gives none.
    virtual std::optional<QImage> capture() = 0;
    // Called with every new frame for the live view.
    std::function<void(const QImage &)> onFrame;
};

// The program's cameras: the system's default camera; tests install a fake.
using CameraFactory = std::function<std::unique_ptr<Camera>()>;
void setCameraFactory(CameraFactory factory);
std::unique_ptr<Camera> makeCamera();

// The picture capture dialog ("采集照片"). Opener parameter: the file's base
// name (the goods code, or "jxc" before the goods has one). Result: the
// stored or found picture's path ("" when there is none).
class TF_Spxxgl_Pic : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pic(QWidget *parent = nullptr);
    ~TF_Spxxgl_Pic() override;

    void setPictureFile(const QString &baseName) { m_baseName = baseName; }
    QString storedPath() const { return m_stored; }

    void formActivate() override;
    void formClose() override;
    void capture();   // "拍照"
    void save();      // "保存"

private:
    QString m_baseName;
    QString m_stored;
    std::optional<QImage> m_captured;
    std::unique_ptr<Camera> m_camera;
    QLabel *m_view = nullptr;
    QLabel *m_picture = nullptr;
    QPushButton *m_get = nullptr;
};

// The picture viewer ("图片查看"). Opener parameter: the file name with its
// extension (the goods code + ".jpg").
class TF_Spxxgl_Pic2 : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pic2(QWidget *parent = nullptr);

    void setPictureFile(const QString &fileName) { m_fileName = fileName; }
    void formActivate() override;
    bool hasPicture() const;

private:
    QString m_fileName;
    QLabel *m_picture = nullptr;
};
