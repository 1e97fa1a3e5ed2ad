#pragma once

#include "player/MVideo.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

// The OpenGL video view: uploads the three planes of a YUV 4:2:0 frame as luminance textures
// and converts them to RGB in the fragment shader.
class MVideoG : public QOpenGLWidget, public MVideo, protected QOpenGLFunctions {
    Q_OBJECT
public:
    explicit MVideoG(QWidget* parent);
    ~MVideoG() override;

    void Place(const QPoint& position, const QSize& size) override;
    void Resize(int width, int height) override;
    void SetFrame(AVFrame* frame) override;

    // False where this process cannot make an OpenGL context at all (no driver, or started
    // without OpenGL because the raster view was chosen then).
    static bool Available();

    // The fragment shader text for an OpenGL ES or a desktop implementation at a quality.
    static QString FragmentSource(bool openGLES, int quality);
    static const char* VertexSource();

    // True once the shaders failed to compile or link on this context.
    bool Failed() const { return failed_; }

signals:
    // The context cannot run the shaders; the owner should use the raster view instead.
    void Unusable();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    // Binds the shaders with the quad's vertex and texture coordinates.
    void UseProgram();
    void Upload(int plane, int width, int height);

    QOpenGLShaderProgram program_;
    GLuint textures_[3] = {0, 0, 0};
    bool failed_ = false;
    bool rowLength_ = true; // GL_UNPACK_ROW_LENGTH exists on this context
    QByteArray packed_;     // rows copied tight where it does not
};
