/*
 * Draws each frame through OpenGL into an off-screen frame target: queued blits first, then the
 * cameras in sorted order, then the 2D canvas on top, and last a copy into the window, or a fence
 * wait when no window is shown. GPU copies of meshes, textures and render targets are made on
 * first use, stored in the asset's own gpu slot and renewed when the asset's version, the target's
 * size or the context changes. A global context number ties these objects together: it must be set
 * before anything is made, and deleters call OpenGL only while it still matches. Bound textures
 * and programs are cached to skip repeated calls, so code that binds behind the cache has to reset
 * it.
 */
#include "engine/render/GLRenderer.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <unordered_set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/GraphicsSurface.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLayoutCache.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// The context GPU objects were made in; objects of an older context are gone with it and must not be deleted.
uint64_t liveContext = 0;

// Has no #version line because GetProgram puts one in front, followed by the defines of the
// variant. The ST vectors hold scale in xy and offset in zw: with (2, 2, 0.5, 0) a uv of (1, 1)
// becomes (2.5, 2). In a shadow variant the vertex is flattened onto the ground plane in world
// space, before the camera's matrix applies.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadow;
uniform vec4 uMainST;
uniform vec4 uDissolveST;
out vec3 vNormal;
out vec2 vUV;
out vec2 vDissolveUV;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
#ifdef SHADOW
    world = uShadow * world;
#endif
    gl_Position = uViewProj * world;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV * uMainST.xy + uMainST.zw;
    vDissolveUV = aUV * uDissolveST.xy + uDissolveST.zw;
    vColor = aColor;
}
)";

// Dissolving drops texels whose noise is below uAmount, and the extra test for 1 also removes
// noise of exactly 1. Above the threshold the edge colour fades out over uEdgeWidth: with amount
// 0.5, width 0.1 and noise 0.55 the mix is half edge, half surface. The shadow variant writes a
// flat colour and never reads the main texture, so dissolve holes show in a shadow but transparent
// texels do not. Back faces turn their normal round to be lit from the side that is seen.
const char* kFragmentShader = R"(
in vec3 vNormal;
in vec2 vUV;
in vec2 vDissolveUV;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform sampler2D uDissolveTex;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uAmount;
uniform vec4 uEdgeColor;
uniform float uEdgeWidth;
uniform float uAlphaCutoff;
out vec4 fragColor;
void main() {
#ifdef DISSOLVE
    float n = texture(uDissolveTex, vDissolveUV).r;
    if (uAmount >= 1.0 || n < uAmount) discard;
#endif
#ifdef SHADOW
    fragColor = uColor;
#else
    vec4 c = texture(uMainTex, vUV) * uColor * vColor;
    if (c.a < uAlphaCutoff) discard;
#ifdef LIT
    vec3 nrm = normalize(vNormal);
    if (!gl_FrontFacing) nrm = -nrm;
    c.rgb *= uAmbient + uLightColor * max(dot(nrm, uLightDir), 0.0);
#endif
#ifdef DISSOLVE
    if (uAmount > 0.0 && uEdgeWidth > 0.0) c.rgb = mix(uEdgeColor.rgb, c.rgb, clamp((n - uAmount) / uEdgeWidth, 0.0, 1.0));
#endif
    fragColor = c;
#endif
}
)";

// Bits that combine into the key of a program; 0 is the plain unlit, textured shader. Each bit
// becomes one #define in GetProgram.
enum Variant : unsigned { kLit = 1, kDissolve = 2, kShadow = 4 };

// The one vertex format shared by meshes and the canvas. SetupVertexLayout describes it to OpenGL,
// so a change to a field has to be made there and in the vertex shader's inputs too.
struct Vertex {
    float pos[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};
// 12 bytes of position, 12 of normal, 8 of uv and 4 of colour: the struct has no padding.
static_assert(sizeof(Vertex) == 36);

// Clamps before scaling, so colour values above 1 are cut to 255 and do not wrap round. Rounds to
// nearest: 0.5 gives 127.5 and then 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// GL objects held for assets, by kind: they must go with their owners (a leak check after level swaps).
GLRenderer::ObjectCounts liveObjects;

// GPU copy of a mesh, owned by the mesh through its gpu slot. The destructor deletes GL names only
// if they belong to the live context, since the same numbers could name other objects in a newer
// one. The count goes down in either case.
struct GLMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    // One entry per sub-mesh into a single index buffer: sub-meshes of 6 and 36 indices give (0,
    // 6) and (6, 36).
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // (first index, count) per sub-mesh
    size_t vboBytes = 0, iboBytes = 0;
    bool valid = false;
    uint64_t context = 0;
    GLMesh() { ++liveObjects.meshes; }
    ~GLMesh() {
        --liveObjects.meshes;
        if (context != liveContext) return;
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
    }
};

// GPU copy of a Texture2D, with the same context rule as GLMesh.
struct GLTexture {
    GLuint id = 0;
    // The sampling last sent to OpenGL. -1 equals no GL constant, so the first Sample call sets
    // both; the default minifying filter expects mipmaps, and only level 0 is uploaded.
    int filterState = -1, wrapState = -1;
    uint64_t context = 0;
    GLTexture() { ++liveObjects.textures; }
    ~GLTexture() {
        --liveObjects.textures;
        if (context == liveContext && id) glDeleteTextures(1, &id);
    }
};

// An off-screen surface with colour, depth and stencil. It serves both the renderer's own frame
// and each RenderTexture, so the target count in liveObjects includes the frame.
struct GLTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    // Starts with the values CreateTarget gives the colour texture, so Sample sends only a
    // difference.
    int filterState = GL_LINEAR, wrapState = GL_CLAMP_TO_EDGE;
    // Set once something has been rendered or blitted here; Read refuses a target that has merely
    // been created.
    bool drawn = false;
    uint64_t context = 0;
    // Can be called repeatedly, since the names are zeroed afterwards. In a lost context the names
    // are forgotten without being deleted.
    void Release() {
        if (context == liveContext) {
            if (fbo) glDeleteFramebuffers(1, &fbo);
            if (color) glDeleteTextures(1, &color);
            if (depth) glDeleteRenderbuffers(1, &depth);
        }
        fbo = color = depth = 0;
    }
    GLTarget() { ++liveObjects.targets; }
    ~GLTarget() {
        --liveObjects.targets;
        Release();
    }
};

// A linked variant and its uniform locations. A uniform the variant does not use stays at -1, and
// OpenGL ignores a glUniform call to -1, so shared set-up code can send most values without asking
// which variant it has. An id of 0 marks a variant that failed to build.
struct Program {
    GLuint id = 0;
    GLint model = -1, normalMatrix = -1, viewProj = -1, shadow = -1, mainST = -1, dissolveST = -1,
          mainTex = -1, dissolveTex = -1, color = -1, lightDir = -1, lightColor = -1, ambient = -1,
          amount = -1, edgeColor = -1, edgeWidth = -1, alphaCutoff = -1;
};

// A run of consecutive canvas quads that one draw call can cover: same texture, material and clip.
// The pointers are borrowed and serve only while the frame's canvas is being drawn.
struct Batch2D {
    const Texture* texture = nullptr;
    const Material* material = nullptr;
    bool clipped = false;
    Rect clip;
    uint32_t firstIndex = 0, count = 0;
};

// Returns 0 after logging the compiler's message, with the failed shader already deleted, so the
// caller has nothing to clean up.
GLuint Compile(GLenum kind, const std::string& source) {
    GLuint s = glCreateShader(kind);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("Renderer: shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// Holds the GL state and the scratch arrays that last from frame to frame. The surface is a
// reference, not owned.
struct GLRenderer::Impl {
    GraphicsSurface& surface;
    bool ok = false;
    std::map<unsigned, Program> programs;
    GLTarget frame;
    GLuint canvasVao = 0, canvasVbo = 0, canvasIbo = 0;
    size_t canvasVboBytes = 0, canvasIboBytes = 0;
    // Stand in for absent textures: white leaves a colour unchanged when multiplied, and noise
    // gives a dissolving material a pattern when it names none.
    std::shared_ptr<Texture2D> white, noise;
    std::shared_ptr<Mesh> fullscreenQuad;
    std::unordered_set<const Mesh*> warnedMeshes;
    // Scratch arrays of mesh uploads (meshes rebuilt every frame come through here).
    std::vector<Vertex> uploadVertices;
    std::vector<uint32_t> uploadIndices;
    // Per frame.
    Vector3 lightDir{0, 1, 0};
    Vector3 lightColor{1, 1, 1};
    Vector3 ambient{0.4f, 0.4f, 0.4f};

    explicit Impl(GraphicsSurface& s) : surface(s) {}

    // Needs the context current. With liveContext at 0 the GL names went with their context and
    // are skipped. The textures and the quad held as members are released after this body, and
    // their GPU copies apply the same context test.
    ~Impl() {
        if (liveContext == 0) return;
        if (inFlight) glDeleteSync(inFlight);
        for (auto& [k, p] : programs) glDeleteProgram(p.id);
        if (canvasVao) glDeleteVertexArrays(1, &canvasVao);
        if (canvasVbo) glDeleteBuffers(1, &canvasVbo);
        if (canvasIbo) glDeleteBuffers(1, &canvasIbo);
        frame.Release();
    }

    // ---- resources ----------------------------------------------------------------------------------------

    Program* GetProgram(unsigned variant) {
        // Failures are cached too, as id 0, so a broken variant is compiled and logged once and
        // not on every draw.
        if (auto it = programs.find(variant); it != programs.end())
            return it->second.id ? &it->second : nullptr;
        // GLSL wants #version before anything else, so it starts the text and the defines follow
        // it.
        std::string defines = "#version 330 core\n";
        if (variant & kLit) defines += "#define LIT\n";
        if (variant & kDissolve) defines += "#define DISSOLVE\n";
        if (variant & kShadow) defines += "#define SHADOW\n";
        Program p;
        GLuint vs = Compile(GL_VERTEX_SHADER, defines + kVertexShader);
        GLuint fs = Compile(GL_FRAGMENT_SHADER, defines + kFragmentShader);
        if (vs && fs) {
            p.id = glCreateProgram();
            glAttachShader(p.id, vs);
            glAttachShader(p.id, fs);
            glLinkProgram(p.id);
            GLint linked = 0;
            glGetProgramiv(p.id, GL_LINK_STATUS, &linked);
            if (!linked) {
                char log[2048] = {};
                glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
                Log::Error(std::string("Renderer: shader does not link: ") + log);
                glDeleteProgram(p.id);
                p.id = 0;
            }
        }
        // The program keeps its attached shaders alive; this only marks them to go when the
        // program does.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        if (p.id) {
            auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
            p.model = loc("uModel");
            p.normalMatrix = loc("uNormalMatrix");
            p.viewProj = loc("uViewProj");
            p.shadow = loc("uShadow");
            p.mainST = loc("uMainST");
            p.dissolveST = loc("uDissolveST");
            p.alphaCutoff = loc("uAlphaCutoff");
            p.mainTex = loc("uMainTex");
            p.dissolveTex = loc("uDissolveTex");
            p.color = loc("uColor");
            p.lightDir = loc("uLightDir");
            p.lightColor = loc("uLightColor");
            p.ambient = loc("uAmbient");
            p.amount = loc("uAmount");
            p.edgeColor = loc("uEdgeColor");
            p.edgeWidth = loc("uEdgeWidth");
            // Sampler units are stored in the program, so setting them once is enough: main
            // texture on unit 0, dissolve texture on unit 1. glUniform writes to the program in
            // use, hence the bind, and boundProgram is updated so that UseProgram's cache stays
            // true.
            glUseProgram(p.id);
            boundProgram = p.id;
            glUniform1i(p.mainTex, 0);
            glUniform1i(p.dissolveTex, 1);
        }
        // std::map never moves its nodes, so the returned pointer remains valid when further
        // variants are added.
        auto& stored = programs[variant] = p;
        return stored.id ? &stored : nullptr;
    }

    // Records into whichever vertex array is bound and reads from whichever array buffer is bound,
    // so both must be bound before the call.
    static void SetupVertexLayout() {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        // Normalised: bytes 0..255 reach the shader as 0..1.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
    }

    // Returns the mesh's GPU copy, uploading when the context or the mesh's version has changed,
    // or null when the mesh cannot be drawn. An upload leaves the mesh's vertex array bound. The
    // pointer is borrowed from the mesh's gpu slot.
    GLMesh* EnsureMesh(const Mesh& mesh) {
        auto data = std::static_pointer_cast<GLMesh>(mesh.gpu.data);
        if (data && data->context == liveContext && mesh.gpu.version == mesh.version())
            return data->valid ? data.get() : nullptr;
        if (!data || data->context != liveContext) {
            data = std::make_shared<GLMesh>();
            data->context = liveContext;
            mesh.gpu.data = data;
        }
        // Recorded before the validity test, so a bad mesh is not examined again until it changes.
        mesh.gpu.version = mesh.version();
        data->valid = mesh.IsValid() && mesh.vertexCount() > 0;
        if (!data->valid) {
            // A mesh rebuilt every frame gets a new version each time and comes back here; the set
            // keeps it to one log line.
            if (warnedMeshes.insert(&mesh).second)
                Log::Error("Renderer: mesh '" + mesh.name +
                           "' is not drawn: its arrays or triangle indices do not match");
            return nullptr;
        }
        const size_t n = mesh.vertexCount();
        std::vector<Vertex>& verts = uploadVertices;
        // The scratch arrays keep their capacity, so rebuilding meshes of a steady size does not
        // allocate.
        verts.resize(n);
        const auto& p = mesh.vertices();
        const auto& nr = mesh.normals();
        const auto& uv = mesh.uv();
        const auto& col = mesh.colors();
        for (size_t i = 0; i < n; ++i) {
            Vertex& v = verts[i];
            v.pos[0] = p[i].x;
            v.pos[1] = p[i].y;
            v.pos[2] = p[i].z;
            // Normals, uvs and colours are optional: an empty array gives an upward normal, uv (0,
            // 0) and white, which leaves the material's colour as it is.
            Vector3 nn = nr.empty() ? Vector3{0, 1, 0} : nr[i];
            v.normal[0] = nn.x;
            v.normal[1] = nn.y;
            v.normal[2] = nn.z;
            Vector2 t = uv.empty() ? Vector2{0, 0} : uv[i];
            v.uv[0] = t.x;
            v.uv[1] = t.y;
            Color c = col.empty() ? Color::White() : col[i];
            v.color[0] = ToByte(c.r);
            v.color[1] = ToByte(c.g);
            v.color[2] = ToByte(c.b);
            v.color[3] = ToByte(c.a);
        }
        std::vector<uint32_t>& indices = uploadIndices;
        indices.clear();
        data->ranges.clear();
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const auto& t = mesh.GetTriangles(s);
            data->ranges.emplace_back(static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(t.size()));
            indices.insert(indices.end(), t.begin(), t.end());
        }
        // Buffers are made once and refilled later. The index buffer binding is part of the vertex
        // array's state, so binding the array brings it back; the GL_ARRAY_BUFFER binding is not,
        // so that one is bound again below.
        if (!data->vao) {
            glGenVertexArrays(1, &data->vao);
            glGenBuffers(1, &data->vbo);
            glGenBuffers(1, &data->ibo);
            glBindVertexArray(data->vao);
            glBindBuffer(GL_ARRAY_BUFFER, data->vbo);
            SetupVertexLayout();
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, data->ibo);
        } else {
            glBindVertexArray(data->vao);
        }
        glBindBuffer(GL_ARRAY_BUFFER, data->vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
                     GL_STATIC_DRAW);
        // Fills the index buffer attached to the vertex array bound above. With another array
        // bound, this would overwrite that array's indices.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        return data.get();
    }

    // A change of size or context replaces the target, and its old contents are lost. Making one
    // also leaves its framebuffer bound and the scissor test off; DrawCamera and RunBlit bind
    // their destination after calling this.
    GLTarget* EnsureTarget(const RenderTexture& rt) {
        auto data = std::static_pointer_cast<GLTarget>(rt.gpu.data);
        if (data && data->context == liveContext && data->width == rt.width() && data->height == rt.height())
            return data.get();
        data = std::make_shared<GLTarget>();
        rt.gpu.data = data;
        if (!CreateTarget(*data, rt.width(), rt.height())) return nullptr;
        // A new target starts cleared, as a fresh texture would.
        glBindFramebuffer(GL_FRAMEBUFFER, data->fbo);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return data.get();
    }

    // Drops what the target held and builds it anew at w by h. On failure it logs, releases the
    // partial objects and returns false, leaving fbo at 0.
    bool CreateTarget(GLTarget& t, int w, int h) {
        t.Release();
        t.context = liveContext;
        t.width = w;
        t.height = h;
        glGenTextures(1, &t.color);
        // The glBindTexture below goes round Bind, so the cached bindings would no longer be true.
        ForgetBindings();
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // The stencil is needed as well as the depth: flat shadows count in its low bits and
        // sprite masks mark its top bit.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("Renderer: cannot make a " + std::to_string(w) + "x" + std::to_string(h) +
                       " render target");
            t.Release();
            return false;
        }
        return true;
    }

    // What is bound, so that unchanged state is not sent again (each call costs on the software renderer).
    GLuint boundTexture[2] = {0, 0};
    GLuint boundProgram = 0;
    // Makes the next Bind and UseProgram send their call whatever the id. 0 would not do as the
    // reset value, because Bind is also called with 0 to unbind a texture.
    void ForgetBindings() {
        boundTexture[0] = boundTexture[1] = ~0u;
        boundProgram = ~0u;
    }
    void UseProgram(const Program& p) {
        if (boundProgram == p.id) return;
        glUseProgram(p.id);
        boundProgram = p.id;
    }
    // Unit 0 is for the main texture and unit 1 for the dissolve texture, matching the sampler
    // values set in GetProgram.
    void Bind(int unit, GLuint id) {
        if (boundTexture[unit] == id) return;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, id);
        boundTexture[unit] = id;
    }
    // Sampling is state of the texture object: set when it changes, not on every bind.
    static void Sample(const Texture& t, int& filterState, int& wrapState) {
        int filter = t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        // Wrap modes other than Clamp all repeat.
        int wrap = t.wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        if (filter != filterState) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            filterState = filter;
        }
        if (wrap != wrapState) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            wrapState = wrap;
        }
    }

    // Binds a texture to a unit; white when there is none.
    void BindTexture(int unit, const Texture* t) {
        // A white texel multiplies by 1, so an untextured material shows its plain colour without
        // a shader of its own.
        if (!t) t = white.get();
        if (auto* rt = dynamic_cast<const RenderTexture*>(t)) {
            GLTarget* target = EnsureTarget(*rt);
            Bind(unit, target ? target->color : 0);
            if (target) Sample(*rt, target->filterState, target->wrapState);
            return;
        }
        auto* tex = dynamic_cast<const Texture2D*>(t);
        if (!tex) {
            Bind(unit, 0);
            return;
        }
        auto data = std::static_pointer_cast<GLTexture>(tex->gpu.data);
        // Also true for a copy left over from an earlier context: replacing the pointer drops it,
        // and its destructor then makes no GL call.
        bool fresh = !data || data->context != liveContext;
        if (fresh) {
            data = std::make_shared<GLTexture>();
            data->context = liveContext;
            glGenTextures(1, &data->id);
            tex->gpu.data = data;
        }
        Bind(unit, data->id);
        if (fresh || tex->gpu.version != tex->version()) {
            auto* mutableTex = const_cast<Texture2D*>(tex);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Rows changed since the last upload, end exclusive. For a texture 256 wide with rows
            // 10 to 14 dirty, 4 rows are sent from byte 10 * 256 * 4 = 10240. A new texture, or an
            // empty or out-of-range span, is sent whole.
            int begin = tex->dirtyBegin(), end = tex->dirtyEnd();
            if (fresh || begin >= end || begin < 0 || end > tex->height()) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, tex->pixels().data());
            } else {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, begin, tex->width(), end - begin, GL_RGBA,
                                GL_UNSIGNED_BYTE,
                                tex->pixels().data() + static_cast<size_t>(begin) * tex->width() * 4);
            }
            // Only after the upload, which reads the range. The version is stored with it, so the
            // next bind sends nothing unless the texture changes again.
            mutableTex->ClearDirty();
            tex->gpu.version = tex->version();
        }
        Sample(*tex, data->filterState, data->wrapState);
    }

    // ---- materials ----------------------------------------------------------------------------------------

    static unsigned VariantOf(const Material& m) {
        unsigned v = 0;
        // Shader names other than "Lit" draw unlit. Dissolving is a keyword and combines with
        // either.
        if (m.shader() == "Lit") v |= kLit;
        if (m.IsKeywordEnabled("ENABLE_DISSOLVE")) v |= kDissolve;
        return v;
    }

    // Returns the first of the two properties that exists and is a vector, else scale 1 and offset
    // 0. b may be null when there is no second name.
    static Vector4 ScaleOffset(const Material& m, const char* a, const char* b) {
        if (auto* p = m.Find(a); p && p->kind == Material::Property::Kind::Vector) return p->vector;
        if (b)
            if (auto* p = m.Find(b); p && p->kind == Material::Property::Kind::Vector) return p->vector;
        return {1, 1, 0, 0};
    }

    // Sets the program's material uniforms and the material's fixed-function state.
    void BindMaterial(const Program& p, const Material& m, const Texture* mainOverride, bool lit) {
        Color c = m.HasProperty("_Color") ? m.GetColor("_Color") : Color::White();
        glUniform4f(p.color, c.r, c.g, c.b, c.a);
        std::shared_ptr<Texture> main = m.mainTexture();
        // The override is a blit's source or a canvas batch's texture; without one the material's
        // own texture is used, and white when that is null too.
        BindTexture(0, mainOverride ? mainOverride : main.get());
        Vector4 st = ScaleOffset(m, "_MainTex_ST", "_Texture_ST");
        glUniform4f(p.mainST, st.x, st.y, st.z, st.w);
        // The location is -1 unless the shader samples the dissolve texture, so this also tells
        // whether the program is a dissolve variant.
        if (p.dissolveTex >= 0) {
            std::shared_ptr<Texture> d = m.GetTexture("_DissolveTex");
            BindTexture(1, d ? d.get() : noise.get());
            Vector4 dst = ScaleOffset(m, "_DissolveTex_ST", nullptr);
            glUniform4f(p.dissolveST, dst.x, dst.y, dst.z, dst.w);
            glUniform1f(p.amount, m.GetFloat("_Amount"));
            Color e = m.HasProperty("_EdgeColor") ? m.GetColor("_EdgeColor") : Color{1.0f, 0.55f, 0.1f, 1};
            glUniform4f(p.edgeColor, e.r, e.g, e.b, e.a);
            glUniform1f(p.edgeWidth, m.HasProperty("_EdgeWidth") ? m.GetFloat("_EdgeWidth") : 0.06f);
        } else {
            glUniform4f(p.dissolveST, 1, 1, 0, 0);
        }
        if (lit) {
            glUniform3f(p.lightDir, lightDir.x, lightDir.y, lightDir.z);
            glUniform3f(p.lightColor, lightColor.x, lightColor.y, lightColor.z);
            glUniform3f(p.ambient, ambient.x, ambient.y, ambient.z);
        }
        // Culling, blending and depth writes are set in both directions each time, so nothing
        // carries over from the material before. Callers that want other state must set it after
        // this call.
        if (m.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        if (m.transparent()) {
            glEnable(GL_BLEND);
            // Alpha is added with factor 1, so a solid target stays solid: drawing alpha 0.5 over
            // alpha 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Transparent surfaces are still tested against depth but do not write it, so one does
            // not hide another drawn after it.
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }

    // ---- 3D -----------------------------------------------------------------------------------------------

    void SetupLight(RenderSystem& rs) {
        // One directional light serves the whole frame: the first active one in the list. The
        // others add nothing, and the RenderSettings defaults apply when there is none.
        Light* light = nullptr;
        for (Light* l : rs.lights)
            if (l->isActiveAndEnabled()) {
                light = l;
                break;
            }
        Vector3 travel = light ? light->transform().forward() : RenderSettings::defaultLightDirection;
        // Normalising a zero vector would give NaN and spoil the lighting, so a missing direction
        // becomes straight down.
        if (glm::length(travel) < 1e-6f) travel = {0, -1, 0};
        // The shader wants the direction towards the light, the opposite of its travel. DrawCamera
        // negates it again for the shadows.
        lightDir = -glm::normalize(travel);
        Color c = light ? light->color : RenderSettings::defaultLightColor;
        float k = light ? light->intensity : 1.0f;
        lightColor = {c.r * k, c.g * k, c.b * k};
        ambient = {RenderSettings::ambientLight.r, RenderSettings::ambientLight.g,
                   RenderSettings::ambientLight.b};
    }

    // A collected draw with its sort keys worked out once, so the comparisons need not compute
    // them again.
    struct Item {
        DrawItem draw;
        unsigned variant = 0;
        float distance = 0;  // along the camera's forward
        uint32_t index = 0;  // collection order: the last sort key, so std::sort is as stable as stable_sort
    };

    // Draws items[begin, end), which share mesh, sub-mesh, material and variant: one set-up, then one draw
    // each. (Instancing was tried: on the software renderer it is no faster, and this keeps one shader path.)
    void DrawGroup(const std::vector<Item>& items, size_t begin, size_t end, const Matrix4& viewProj,
                   bool shadow, const Matrix4& shadowMatrix) {
        const DrawItem& first = items[begin].draw;
        GLMesh* mesh = EnsureMesh(*first.mesh);
        // A sub-mesh index beyond the mesh's list is skipped, as is an empty sub-mesh below.
        if (!mesh || first.submesh >= static_cast<int>(mesh->ranges.size())) return;
        auto [offset, count] = mesh->ranges[first.submesh];
        if (count == 0) return;
        unsigned variant = items[begin].variant | (shadow ? kShadow : 0u);
        // A shadow is one flat colour, so lighting is dropped; dissolve stays, so the holes show
        // in the shadow.
        if (shadow) variant &= ~static_cast<unsigned>(kLit);
        Program* p = GetProgram(variant);
        if (!p) return;
        UseProgram(*p);
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        if (shadow) {
            glUniformMatrix4fv(p->shadow, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
            // Must come first: it sets the material's colour, blending and culling, which the
            // lines below replace with the shadow's. Its dissolve values are still needed.
            BindMaterial(*p, *first.material, nullptr, false);
            Color sc = RenderSettings::shadowColor;
            glUniform4f(p->color, sc.r, sc.g, sc.b, sc.a);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            // Flattening a closed mesh turns some of its triangles over on the ground, and culling
            // would leave gaps.
            glDisable(GL_CULL_FACE);
        } else {
            BindMaterial(*p, *first.material, nullptr, (variant & kLit) != 0);
        }
        const MaskUse mask = shadow ? MaskUse::None : first.mask;
        // After BindMaterial, which may turn depth writes on; a mask has to turn them off again.
        if (mask != MaskUse::None) UseMask(*p, mask, first.alphaCutoff);
        glBindVertexArray(mesh->vao);
        // OpenGL takes a byte offset here: first index 6 becomes 24.
        const void* indexOffset =
            reinterpret_cast<const void*>(static_cast<uintptr_t>(offset) * sizeof(uint32_t));
        const bool lit = (variant & kLit) != 0;
        for (size_t i = begin; i < end; ++i) {
            const Matrix4& model = items[i].draw.model;
            glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(model));
            // The inverse is worked out per object, so only the lit variant, which reads the
            // normal, pays for it.
            if (lit) {
                // Normals follow the inverse transpose, so scaled boxes and spheres still light correctly.
                glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
                glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
            }
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indexOffset);
        }
        if (mask != MaskUse::None) EndMask(*p);
    }

    // Sprite masks own the stencil's top bit; the flat shadows count in the low bits below it.
    static constexpr GLuint kMaskBit = 0x80;

    // Writing sets the mask bit and nothing else: colour and depth are off, and texels below
    // alphaCutoff are discarded before they reach the stencil. Fragments that fail the depth test
    // keep the old value, so a mask behind an opaque object marks nothing there. Visible draws
    // only read the bit: a stencil of 0x81 has it set and passes VisibleInside, while 0x01 passes
    // VisibleOutside.
    void UseMask(const Program& p, MaskUse mask, float alphaCutoff) {
        glEnable(GL_STENCIL_TEST);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        if (mask == MaskUse::Write) {
            glStencilMask(kMaskBit);
            glStencilFunc(GL_ALWAYS, kMaskBit, kMaskBit);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_FALSE);
            glUniform1f(p.alphaCutoff, alphaCutoff);
        } else {
            glStencilMask(0);
            glStencilFunc(mask == MaskUse::VisibleInside ? GL_EQUAL : GL_NOTEQUAL, kMaskBit, kMaskBit);
        }
    }

    // Undoes UseMask. The cutoff is stored in the program, so left as it was it would cut later
    // unmasked draws too. The colour and stencil write masks also limit glClear. Depth writes are
    // left alone, since BindMaterial sets them for the next group.
    void EndMask(const Program& p) {
        glUniform1f(p.alphaCutoff, 0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xff);
        glDisable(GL_STENCIL_TEST);
    }

    // Compares everything DrawGroup reads from the first item only. A new per-draw setting that
    // DrawGroup takes from there has to be compared here as well.
    static bool SameGroup(const Item& a, const Item& b) {
        return a.draw.mesh == b.draw.mesh && a.draw.submesh == b.draw.submesh &&
               a.draw.material == b.draw.material && a.variant == b.variant && a.draw.mask == b.draw.mask &&
               a.draw.alphaCutoff == b.draw.alphaCutoff;
    }

    // Joins neighbours only and never reorders, so back-to-front order survives: A A B A makes
    // three groups. The sort beforehand decides how long the runs are.
    void DrawRuns(const std::vector<Item>& items, const Matrix4& viewProj, bool shadow,
                  const Matrix4& shadowMatrix) {
        for (size_t i = 0; i < items.size();) {
            size_t j = i + 1;
            while (j < items.size() && SameGroup(items[i], items[j])) ++j;
            DrawGroup(items, i, j, viewProj, shadow, shadowMatrix);
            i = j;
        }
    }

    static Matrix4 ShadowMatrix(Vector3 travel, float planeY) {
        // Projects a point along the light onto the plane y = planeY (a little above, against z-fighting).
        Matrix4 m(1.0f);
        // Light that is level or comes from below would divide by zero or throw shadows the wrong
        // way. The limit also bounds their length: at -0.05 a shadow shifts by 20 times the
        // sideways travel per unit of height.
        if (travel.y > -0.05f) travel.y = -0.05f;
        float h = planeY + 0.01f;
        float kx = travel.x / travel.y, kz = travel.z / travel.y;
        // Columns of a matrix that slides x and z by height and sets y to h. With travel (1, -1,
        // 0) and the plane at 0, h is 0.01 and kx is -1, so the point (0, 2, 0) lands on (1.99,
        // 0.01, 0).
        m[1] = Vector4{-kx, 0, -kz, 0};
        m[3] = Vector4{kx * h, h, kz * h, 1};
        return m;
    }

    void DrawCamera(Camera& cam, RenderSystem& rs, std::vector<Item>& opaque, std::vector<Item>& transparent,
                    DrawList& scratch) {
        GLTarget* target = &frame;
        if (cam.targetTexture) target = EnsureTarget(*cam.targetTexture);
        if (!target) return;
        Vector2 logical = cam.targetSize();
        Rect r = cam.pixelRect();
        // The camera's rectangle is in logical pixels and the target may have more or fewer: a
        // target 1600 wide for a logical 800 gives a scale of 2, and x = 100 becomes 200.
        float sx = target->width / std::max(1.0f, logical.x), sy = target->height / std::max(1.0f, logical.y);
        GLint vx = static_cast<GLint>(std::lround(r.x * sx)), vy = static_cast<GLint>(std::lround(r.y * sy));
        GLsizei vw = static_cast<GLsizei>(std::lround(r.width * sx)),
                vh = static_cast<GLsizei>(std::lround(r.height * sy));
        if (vw <= 0 || vh <= 0) return;
        glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
        glViewport(vx, vy, vw, vh);
        // The viewport does not limit glClear but the scissor does; without it a camera with a
        // small rectangle would wipe the whole target.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        // The stencil is cleared whatever the flags say, so shadow counts and mask marks of one
        // camera do not reach the next. Nothing keeps both colour and depth.
        GLbitfield clear = GL_STENCIL_BUFFER_BIT;
        if (cam.clearFlags == CameraClearFlags::SolidColor || cam.clearFlags == CameraClearFlags::Skybox) {
            Color c = cam.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            clear |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        } else if (cam.clearFlags == CameraClearFlags::Depth) {
            clear |= GL_DEPTH_BUFFER_BIT;
        }
        // glClear obeys the write masks, so both are opened first.
        glDepthMask(GL_TRUE);
        glStencilMask(0xff);
        glClear(clear);
        target->drawn = true;

        scratch.clear();
        for (Renderer* rend : rs.renderers)
            if (cam.DrawsLayer(rend->entity().layer)) rend->Collect(cam, scratch);
        rs.onCollect.Raise(cam, scratch);
        // Meshes submitted directly go either to each camera that draws their layer or to one
        // named camera. They have sorting order 0 and cast no shadow.
        for (auto& s : rs.submissions) {
            bool sees = s.anyCamera ? cam.DrawsLayer(s.layer) : s.camera.Get() == &cam;
            if (sees && s.mesh && s.material)
                scratch.push_back({s.mesh.get(), s.submesh, s.matrix, s.material.get(), 0, false});
        }
        Matrix4 view = cam.worldToCameraMatrix();
        Matrix4 viewProj = cam.projectionMatrix() * view;
        opaque.clear();
        transparent.clear();
        masks.clear();
        bool anyShadow = false;
        for (auto& d : scratch) {
            if (!d.mesh || !d.material) continue;
            // Numbers the opaque and transparent items together. Masks do not advance the count,
            // as they are drawn in collection order and never sorted.
            Item it{d, VariantOf(*d.material), 0, static_cast<uint32_t>(opaque.size() + transparent.size())};
            anyShadow |= d.castShadows;
            if (d.mask == MaskUse::Write) {
                masks.push_back(it);
            } else if (d.material->transparent()) {
                // Distance is measured at the centre of the mesh's bounds. The view looks down -z,
                // so a centre at view z = -7 has distance 7.
                Vector3 c = Vector3(d.model * Vector4(d.mesh->bounds().center, 1));
                it.distance = -(view * Vector4(c, 1)).z;
                transparent.push_back(it);
            } else {
                opaque.push_back(it);
            }
        }
        // std::sort with the collection index as the last key: stable_sort's merge buffer is an allocation
        // per camera and frame.
        std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
            // Beyond the queue the order only brings equal state together for DrawRuns; comparing
            // addresses is enough for that, because the depth test settles what is in front.
            if (a.draw.material->renderQueue != b.draw.material->renderQueue)
                return a.draw.material->renderQueue < b.draw.material->renderQueue;
            if (a.variant != b.variant) return a.variant < b.variant;
            if (a.draw.material != b.draw.material) return a.draw.material < b.draw.material;
            if (a.draw.mesh != b.draw.mesh) return a.draw.mesh < b.draw.mesh;
            if (a.draw.submesh != b.draw.submesh) return a.draw.submesh < b.draw.submesh;
            return a.index < b.index;
        });
        // Blending depends on order, so what is seen comes first: queue, then sorting order, then
        // farthest first. Items at the same distance keep the order they were collected in.
        std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) {
            if (a.draw.material->renderQueue != b.draw.material->renderQueue)
                return a.draw.material->renderQueue < b.draw.material->renderQueue;
            if (a.draw.sortingOrder != b.draw.sortingOrder) return a.draw.sortingOrder < b.draw.sortingOrder;
            if (a.distance != b.distance) return a.distance > b.distance;
            return a.index < b.index;
        });

        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so a later draw in the same plane as an earlier one still shows.
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glDisable(GL_STENCIL_TEST);
        const Matrix4 identity(1.0f);
        DrawRuns(opaque, viewProj, false, identity);

        if (anyShadow) {
            // Each pixel of the ground darkens once, however many shadows overlap there.
            casters.clear();
            for (auto* list : {&opaque, &transparent})
                for (auto& it : *list)
                    if (it.draw.castShadows) casters.push_back(it);
            // The shadows share one colour and a pixel is darkened once, so their order does not
            // show and can serve grouping alone.
            std::sort(casters.begin(), casters.end(), [](const Item& a, const Item& b) {
                if (a.draw.material != b.draw.material) return a.draw.material < b.draw.material;
                if (a.draw.mesh != b.draw.mesh) return a.draw.mesh < b.draw.mesh;
                return a.index < b.index;
            });
            glEnable(GL_STENCIL_TEST);
            // Passes where the stencil is still 0 and then raises it to 1, so a second shadow on
            // that pixel fails. All eight bits are compared, so this must run before the masks set
            // theirs, and after the opaque draws, whose depth hides covered parts of the ground.
            glStencilFunc(GL_EQUAL, 0, 0xff);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            DrawRuns(casters, viewProj, true, ShadowMatrix(-lightDir, RenderSettings::shadowPlaneHeight));
            glDisable(GL_STENCIL_TEST);
        }
        // Every mask before any masked sprite: a mask shapes what the camera shows, not one layer of it.
        DrawRuns(masks, viewProj, false, identity);
        DrawRuns(transparent, viewProj, false, identity);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
    }

    // ---- copies -------------------------------------------------------------------------------------------

    void RunBlit(const RenderSystem::BlitRequest& b) {
        // Draws the source over the whole destination through the material, or as a plain copy
        // without one. A null source leaves the material's own texture, or white.
        GLTarget* dest = EnsureTarget(*b.dest);
        if (!dest) return;
        // Sampling a texture while rendering into it is undefined in OpenGL.
        if (b.source.get() == b.dest.get()) {
            Log::Warning("Graphics.Blit: source and destination are the same texture, nothing copied");
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, dest->fbo);
        glViewport(0, 0, dest->width, dest->height);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        static const Material plain("Unlit");
        const Material& m = b.material ? *b.material : plain;
        // Lighting means nothing on a full-screen quad, so a "Lit" material is used unlit here.
        Program* p = GetProgram(VariantOf(m) & ~static_cast<unsigned>(kLit));
        if (!p) return;
        UseProgram(*p);
        const Matrix4 identity(1.0f);
        // The quad spans -0.5..0.5: scaled by two it fills clip space.
        Matrix4 fill = glm::scale(identity, Vector3{2, 2, 1});
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(fill));
        BindMaterial(*p, m, b.source.get(), false);
        // Overrides the material's state: the result replaces the destination's pixels, alpha
        // included, and is not blended over them.
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        GLMesh* quad = EnsureMesh(*fullscreenQuad);
        if (!quad) return;
        glBindVertexArray(quad->vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quad->ranges[0].second), GL_UNSIGNED_INT, nullptr);
        glDepthMask(GL_TRUE);
        // Lets ReadPixels return the result.
        dest->drawn = true;
    }

    // ---- 2D canvas ----------------------------------------------------------------------------------------

    std::vector<Vertex> cverts;
    std::vector<uint32_t> cindices;
    std::vector<Batch2D> batches;

    // Appends four vertices and six indices, and widens the current batch or starts a new one.
    void AddQuad(const Rect& r, const Rect& uv, Color c, const Texture* tex, const Material* mat,
                 const std::optional<Rect>& clip) {
        if (r.width <= 0 || r.height <= 0) return;
        bool clipped = clip.has_value();
        Rect cr = clip.value_or(Rect{});
        // A quad wholly outside its clip, or only touching its edge, is dropped here and cannot
        // split a batch.
        if (clipped && (r.x >= cr.x + cr.width || r.y >= cr.y + cr.height || r.x + r.width <= cr.x ||
                        r.y + r.height <= cr.y))
            return;
        // Only the last batch can be extended. Joining an earlier one would draw this quad beneath
        // those submitted in between.
        if (batches.empty() || batches.back().texture != tex || batches.back().material != mat ||
            batches.back().clipped != clipped || (clipped && !(batches.back().clip == cr))) {
            batches.push_back({tex, mat, clipped, cr, static_cast<uint32_t>(cindices.size()), 0});
        }
        uint32_t base = static_cast<uint32_t>(cverts.size());
        uint8_t col[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
        auto push = [&](float x, float y, float u, float v) {
            Vertex vert{{x, y, 0}, {0, 0, -1}, {u, v}, {col[0], col[1], col[2], col[3]}};
            cverts.push_back(vert);
        };
        push(r.x, r.y, uv.x, uv.y);
        push(r.x + r.width, r.y, uv.x + uv.width, uv.y);
        push(r.x + r.width, r.y + r.height, uv.x + uv.width, uv.y + uv.height);
        push(r.x, r.y + r.height, uv.x, uv.y + uv.height);
        // Two triangles over the corners pushed from the bottom-left, counter-clockwise: with base
        // 8 the indices are 8, 9, 10 and 8, 10, 11.
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) cindices.push_back(base + k);
        batches.back().count += 6;
    }

    TextLayoutCache layouts;

    // Each glyph becomes a quad textured with its atlas page and carrying no material, so
    // neighbouring glyphs on one page with the same clip share a draw call.
    void AddText(const std::string& utf8, const TextDraw& t) {
        TextLayoutCache::ForEachGlyph(
            layouts.LayoutFor(utf8, t), t,
            [&](const Rect& r, const Rect& uv, Color c, const std::shared_ptr<Texture2D>& page) {
                AddQuad(r, uv, c, page.get(), nullptr, t.clip);
            });
    }

    // Raising onDraw lets the UI submit its commands; they are then turned into one vertex and
    // index stream and drawn batch by batch. It runs after the cameras and does not clear, so the
    // UI lies over them.
    void DrawCanvas() {
        Canvas2D::onDraw().Raise();
        layouts.NextFrame();
        // The commands hold their textures until FinishFrame, after drawing.
        std::span<const Canvas2D::Command> cmds = Canvas2D::Sorted();
        // The frame is finished even when nothing was submitted, so the canvas moves on in step
        // with the renderer.
        if (cmds.empty()) {
            Canvas2D::FinishFrame();
            return;
        }
        cverts.clear();
        cindices.clear();
        batches.clear();
        for (auto& c : cmds) {
            if (c.kind == Canvas2D::Command::Kind::Quad) {
                const Texture* tex = c.quad.texture.get();
                if (!tex && c.quad.material) tex = c.quad.material->mainTexture().get();
                AddQuad(c.quad.rect, c.quad.uv, c.quad.color, tex, c.quad.material.get(), c.quad.clip);
            } else {
                AddText(c.utf8, c.text);
            }
        }
        if (!cindices.empty()) {
            glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
            glViewport(0, 0, frame.width, frame.height);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glDisable(GL_STENCIL_TEST);
            glDepthMask(GL_FALSE);
            glBindVertexArray(canvasVao);
            glBindBuffer(GL_ARRAY_BUFFER, canvasVbo);
            size_t vb = cverts.size() * sizeof(Vertex), ib = cindices.size() * sizeof(uint32_t);
            // Grows to at least twice the old size, so a slowly growing UI does not reallocate
            // every frame: 1200 bytes needed with 1000 at hand makes 2000. Smaller frames reuse
            // the storage as it is.
            if (vb > canvasVboBytes) {
                canvasVboBytes = std::max(vb, canvasVboBytes * 2);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvasVboBytes), nullptr,
                             GL_STREAM_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), cverts.data());
            // With canvasVao bound, this binding is recorded in it and not in a mesh's vertex
            // array.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, canvasIbo);
            if (ib > canvasIboBytes) {
                canvasIboBytes = std::max(ib, canvasIboBytes * 2);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvasIboBytes), nullptr,
                             GL_STREAM_DRAW);
            }
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), cindices.data());
            float w = static_cast<float>(std::max(1, Screen::width())),
                  h = static_cast<float>(std::max(1, Screen::height()));
            // Maps screen pixels with the origin at the bottom-left straight to clip space, so the
            // quads need no model matrix.
            Matrix4 proj = glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f);
            const Matrix4 identity(1.0f);
            // The projection takes care of vertices, but glScissor counts pixels of the frame:
            // with a screen 800 wide and a frame of 1600, a clip at x = 100 starts at 200.
            float sx = frame.width / w, sy = frame.height / h;
            static const Material sprite = [] {
                Material m("Sprite");
                m.renderQueue = 3000;
                return m;
            }();
            for (auto& b : batches) {
                const Material& m = b.material ? *b.material : sprite;
                // The canvas has no lights, so a "Lit" material draws unlit.
                Program* p = GetProgram(VariantOf(m) & ~static_cast<unsigned>(kLit));
                if (!p) continue;
                UseProgram(*p);
                glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(proj));
                glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(identity));
                BindMaterial(*p, m, b.texture, false);
                // UI always blends and never culls, whatever its material says.
                glDisable(GL_CULL_FACE);
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                if (b.clipped) {
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(static_cast<GLint>(std::floor(b.clip.x * sx)),
                              static_cast<GLint>(std::floor(b.clip.y * sy)),
                              static_cast<GLsizei>(std::ceil(std::max(0.0f, b.clip.width) * sx)),
                              static_cast<GLsizei>(std::ceil(std::max(0.0f, b.clip.height) * sy)));
                } else {
                    glDisable(GL_SCISSOR_TEST);
                }
                glBindVertexArray(canvasVao);
                glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
            }
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        Canvas2D::FinishFrame();
    }

    // ---- frame --------------------------------------------------------------------------------------------

    std::vector<Item> opaque, transparent, casters, masks;
    // This list and the ones around it are members only for their capacity; each use clears or
    // refills them.
    DrawList scratch;
    std::vector<Camera*> sortedCameras;
    std::vector<RenderSystem::BlitRequest> pendingBlits;

    // One whole frame. The order matters: blits come before the cameras so that their results can
    // be sampled in the same frame, the canvas comes after the cameras, and presenting comes last.
    void Render(RenderSystem& rs) {
        surface.MakeCurrent();
        // Other users of the context may have bound things since the last frame, so the cache
        // starts empty.
        ForgetBindings();
        int w = std::max(1, surface.drawableWidth()), h = std::max(1, surface.drawableHeight());
        // Follows the drawable size; a resize makes a new target. A minimum of 1 avoids a
        // zero-sized one.
        if (frame.width != w || frame.height != h || !frame.fbo) CreateTarget(frame, w, h);
        if (!frame.fbo) return;

        // A blit's material may ask for another blit; those run next frame.
        pendingBlits.swap(rs.blits);
        for (auto& b : pendingBlits) RunBlit(b);
        pendingBlits.clear();

        // Blits and a newly made target leave another framebuffer bound. This clear covers the
        // whole frame, so areas no camera draws are black.
        glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, frame.width, frame.height);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glStencilMask(0xff);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        SetupLight(rs);
        rs.SortedCameras(sortedCameras);
        for (Camera* cam : sortedCameras) DrawCamera(*cam, rs, opaque, transparent, scratch);
        // Direct submissions last for one frame, and are dropped only after the last camera has
        // seen them.
        rs.submissions.clear();
        DrawCanvas();
        frame.drawn = true;

        if (surface.shown()) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // The frame keeps the phone's shape; the rest of a wider or taller window is bars.
            int outW = std::max(1, surface.outputWidth()), outH = std::max(1, surface.outputHeight());
            // frameY counts from the top of the window and OpenGL from the bottom: a window 1000
            // high, a frame of 800 and frameY = 50 give y = 150.
            int x = surface.frameX(), y = outH - surface.frameY() - frame.height;
            if (outW != frame.width || outH != frame.height) {
                glDisable(GL_SCISSOR_TEST);
                glViewport(0, 0, outW, outH);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            // Source and destination have the same size, so this is a pixel-for-pixel copy with no
            // scaling.
            glBlitFramebuffer(0, 0, frame.width, frame.height, x, y, x + frame.width, y + frame.height,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            surface.Present();
        } else {
            PaceHiddenFrame();
        }
    }

    // Nothing presents a hidden window's frames, and presenting is what makes a driver finish them: without
    // it the commands of many frames pile up (memory) and a later texture update or read waits for all of
    // them at once (a long frame). Keep at most one frame in flight, as a swap would.
    GLsync inFlight = nullptr;
    // Waits for the fence of the frame before, then sets one for this frame.
    void PaceHiddenFrame() {
        if (inFlight) {
            // Waits for at most 1,000,000,000 ns, one second, and then goes on whatever the
            // result, so a stuck driver slows the run without hanging it.
            glClientWaitSync(inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000ull);
            glDeleteSync(inFlight);
        }
        inFlight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // Sends the fence and the commands before it to the driver; nothing else would, as no swap
        // follows.
        glFlush();
    }

    // Copies a target as RGBA bytes, bottom row first. Gives nothing for a target never drawn.
    // Waits for pending GPU work, so it is slow in the middle of a run.
    std::optional<std::vector<uint8_t>> Read(const GLTarget& t) {
        if (!t.fbo || !t.drawn) return std::nullopt;
        surface.MakeCurrent();
        std::vector<uint8_t> px(static_cast<size_t>(t.width) * t.height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return px;
    }
};

// Makes what the first frame needs and reports through ok() whether the basic shaders built. The
// surface must outlive the use of this object.
GLRenderer::GLRenderer(GraphicsSurface& surface) : impl_(std::make_unique<Impl>(surface)) {
    surface.MakeCurrent();
    // Set before anything is created, since each GPU object is stamped with this number.
    liveContext = surface.generation();
    Impl& im = *impl_;
    im.white = Texture2D::Builtin("White");
    im.noise = Texture2D::Builtin("Noise");
    im.fullscreenQuad = Primitives::Quad(1);
    glGenVertexArrays(1, &im.canvasVao);
    glGenBuffers(1, &im.canvasVbo);
    glGenBuffers(1, &im.canvasIbo);
    // The vertex array has to be bound while the layout and the index buffer are set, because it
    // records both.
    glBindVertexArray(im.canvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, im.canvasVbo);
    Impl::SetupVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, im.canvasIbo);
    glBindVertexArray(0);
    // Only the lit and the plain unlit programs are required; dissolve and shadow variants are
    // built at first use and may fail without stopping the renderer.
    im.ok = im.GetProgram(kLit) != nullptr && im.GetProgram(0) != nullptr;
    if (im.ok) {
        Log::Info(std::string("Renderer: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
                  " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        // The function captures this, so the destructor has to take it back before the object
        // goes.
        Backends::captureScreenshot = [this](const std::string& file) {
            int w = 0, h = 0;
            auto px = ReadFrame(w, h);
            if (!px) return false;
            std::vector<uint8_t> png;
            int ok = stbi_write_png_to_func(
                [](void* ctx, void* data, int size) {
                    // The encoder may hand over the file in several pieces, so each is appended.
                    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
                    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
                },
                &png, w, h, 4, px->data(), w * 4);
            if (!ok) return false;
            std::string err = FileSystem::WriteAtomic(file, png.data(), png.size());
            if (!err.empty()) Log::Error("Screenshot: " + err);
            return err.empty();
        };
    }
}

// The order counts: remove the screenshot hook, settle whether the context still exists, free the
// objects, then mark that no context is live.
GLRenderer::~GLRenderer() {
    Backends::captureScreenshot = nullptr;
    // When the window went first its context is gone with everything in it: delete nothing then.
    GraphicsSurface* current = GraphicsSurface::Current();
    // Compares only the address of the old surface, which may be gone by now. A new generation
    // means the context was replaced, and 0 makes the deleters skip their GL calls.
    if (!current || current != &impl_->surface || current->generation() != liveContext)
        liveContext = 0;
    else
        current->MakeCurrent();
    // Must run while the context is current and liveContext still names it, or the objects would
    // not be deleted.
    impl_.reset();
    // Meshes and textures may outlive the renderer; from here on their GPU copies are dropped
    // without a GL call.
    liveContext = 0;
}

// Counts holders and not GL names, so a copy from a lost context is included until its asset lets
// go of it.
GLRenderer::ObjectCounts GLRenderer::LiveObjects() {
    return liveObjects;
}

size_t GLRenderer::cachedTextLayouts() const {
    return impl_->layouts.size();
}

bool GLRenderer::ok() const {
    return impl_->ok;
}

void GLRenderer::RenderFrame(RenderSystem& system) {
    impl_->Render(system);
}

// Gives nothing for a texture that has no target in this context or was never drawn. Rows come
// bottom first, unlike ReadFrame's.
std::optional<std::vector<uint8_t>> GLRenderer::ReadPixels(const RenderTexture& texture) {
    auto data = std::static_pointer_cast<GLTarget>(texture.gpu.data);
    if (!data || data->context != liveContext) return std::nullopt;
    return impl_->Read(*data);
}

// The last frame as drawn, without the window's bars and top row first. width and height are left
// untouched when there is no frame yet.
std::optional<std::vector<uint8_t>> GLRenderer::ReadFrame(int& width, int& height) {
    auto px = impl_->Read(impl_->frame);
    if (!px) return std::nullopt;
    width = impl_->frame.width;
    height = impl_->frame.height;
    // Framebuffer rows run bottom-up; images top-down.
    const size_t row = static_cast<size_t>(width) * 4;
    // With a height of 3, output row 0 is read from row 2, row 1 from row 1 and row 2 from row 0.
    std::vector<uint8_t> flipped(px->size());
    for (int y = 0; y < height; ++y)
        std::copy_n(px->data() + (height - 1 - y) * row, row, flipped.data() + y * row);
    return flipped;
}

}  // namespace engine
