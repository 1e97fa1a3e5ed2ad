/*
 * Shows YUV 4:2:0 frames with OpenGL. SetFrame takes a frame over and schedules a paint; paintGL
 * later uploads its planes to three textures and draws one quad, whose fragment shader mixes them
 * into RGB. initializeGL has to build the program and textures first; if the shaders fail, it sets
 * failed_ and emits Unusable, and painting then stops after the clear. Uploads depend on
 * rowLength_, which records whether GL can skip the padding at the end of a row by itself.
 */
#include "player/MVideoG.h"

#include "app/Config.h"

#include <QOpenGLContext>

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace {

const GLfloat kVertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
// Texture row 0 is the top of the picture, so the bottom left corner (-1, -1) takes texel (0, 1);
// without this flip the picture would be upside down.
const GLfloat kTexels[] = {0, 1, 1, 1, 0, 0, 1, 0};
// The index is at once the plane, the texture unit and the sampler.
const char* const kSamplers[] = {"tY", "tU", "tV"};

// mat3 takes its numbers column by column, so red is 1.2 * yuv.x + 1.6 * yuv.z and blue is 1.2 *
// yuv.x + 2.0 * yuv.y.
const char kFragment[] =
    "%1varying vec2 tOut;uniform sampler2D tY;uniform sampler2D tU;uniform sampler2D tV;"
    "void main(void) {vec3 yuv; vec3 rgb;yuv.x = texture2D(tY, tOut).r - 0.07;"
    "yuv.y = texture2D(tU, tOut).r - 0.5;yuv.z = texture2D(tV, tOut).r - 0.5;"
    "rgb = mat3(1.2,\t\t\t1.2,\t\t\t1.2,0,\t\t\t\t-0.40,\t\t2.00,1.6,\t\t\t-0.80,\t\t0) * yuv;"
    "gl_FragColor = vec4(rgb, 1);}";

bool IsYuv420(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

} // namespace

MVideoG::MVideoG(QWidget* parent) : QOpenGLWidget(parent)
{
    setAutoFillBackground(false);
    lower();
}

MVideoG::~MVideoG()
{
    // The textures and the program belong to this widget's context.
    makeCurrent();
    // Zero when initializeGL did not get as far as making textures; the GL functions may then be
    // unresolved too.
    if (textures_[0])
        glDeleteTextures(3, textures_);
    program_.removeAllShaders();
    doneCurrent();
}

bool MVideoG::Available()
{
    // The integration is chosen once per process, so one look is enough.
    static const bool available = [] {
        QOpenGLContext probe;
        return probe.create();
    }();
    return available;
}

const char* MVideoG::VertexSource()
{
    return "attribute vec4 vIn;attribute vec2 tIn;varying vec2 tOut;void main(void) {gl_Position = "
           "vIn;tOut = tIn;}";
}

QString MVideoG::FragmentSource(bool openGLES, int quality)
{
    QString precision;
    if (openGLES) {
        const char* level = quality == 3 ? "lowp" : quality == 2 ? "mediump" : "highp";
        precision = QStringLiteral("precision %1 float;").arg(QLatin1String(level));
    }
    return QString::fromLatin1(kFragment).arg(precision);
}

void MVideoG::Place(const QPoint& position, const QSize& size)
{
    setGeometry(QRect(position, size));
}

void MVideoG::Resize(int width, int)
{
    if (width > 0) {
        // Dropping the frame keeps an old picture from reappearing when the view is shown again.
        Keep(nullptr);
        show();
    } else {
        hide();
    }
}

void MVideoG::SetFrame(AVFrame* frame)
{
    Keep(frame);
    update();
}

void MVideoG::initializeGL()
{
    initializeOpenGLFunctions();
    glEnable(GL_DEPTH_TEST);

    QOpenGLContext* gl = context();
    const bool es = gl->isOpenGLES();
    rowLength_ = !es || gl->format().majorVersion() >= 3 ||
                 gl->hasExtension(QByteArrayLiteral("GL_EXT_unpack_subimage"));

    bool ok =
        program_.addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentSource(es, Config::Get().vquality));
    // The call stands before "&& ok" so that the vertex shader is compiled even after the fragment
    // shader failed.
    ok = program_.addShaderFromSourceCode(QOpenGLShader::Vertex, VertexSource()) && ok;
    // Locations take effect when the program is linked, so they are bound before that; UseProgram
    // relies on 0 and 1.
    program_.bindAttributeLocation("vIn", 0);
    program_.bindAttributeLocation("tIn", 1);
    ok = program_.link() && ok;
    if (!ok) {
        failed_ = true;
        emit Unusable();
        return;
    }
    UseProgram();

    glGenTextures(3, textures_);
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        // OpenGL ES 2 leaves textures of odd sizes incomplete unless both wraps clamp.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        program_.setUniformValue(kSamplers[i], i);
    }
    glClearColor(0, 0, 0, 0);
}

void MVideoG::UseProgram()
{
    program_.bind();
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kVertices);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, kTexels);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
}

void MVideoG::resizeGL(int width, int height)
{
    const qreal ratio = devicePixelRatioF();
    glViewport(0, 0, int(width * ratio), int((height == 0 ? 1 : height) * ratio));
}

void MVideoG::Upload(int plane, int width, int height)
{
    const AVFrame* frame = Frame();
    glActiveTexture(GL_TEXTURE0 + plane);
    glBindTexture(GL_TEXTURE_2D, textures_[plane]);
    const uint8_t* data = frame->data[plane];
    const int stride = frame->linesize[plane];
    if (rowLength_) {
        // Counted in pixels, which for one-byte luminance equals the linesize in bytes.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    } else if (stride != width) {
        // A plane 1278 wide with a stride of 1280 is copied without the 2 spare bytes per row; GL
        // would otherwise take them for the start of the next row.
        packed_.resize(width * height);
        for (int y = 0; y < height; ++y)
            memcpy(packed_.data() + y * width, data + y * stride, size_t(width));
        data = reinterpret_cast<const uint8_t*>(packed_.constData());
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, data);
}

void MVideoG::paintGL()
{
    // The depth test is on and the quad lies at the same depth in each paint, so a depth left from
    // the last one would make the default "less" test reject it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const AVFrame* frame = Frame();
    if (failed_ || !frame || !IsYuv420(frame->format) || frame->width <= 0 || frame->height <= 0)
        return;

    // Qt may touch the context between paints; set what the draw relies on each time.
    UseProgram();
    // Rows of 8-bit planes are not padded to four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    Upload(0, frame->width, frame->height);
    Upload(1, frame->width / 2, frame->height / 2);
    Upload(2, frame->width / 2, frame->height / 2);
    // Unpack settings stay in the context, so both go back to their defaults for whatever uploads
    // next.
    if (rowLength_)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
