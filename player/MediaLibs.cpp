/*
 * Binds FFmpeg at run time when VARNIO_MEDIA_LIBS_LATE is defined. One macro list produces a jump
 * stub, a slot and a table entry for each function. A call made before loading goes from its stub
 * through varnio_media_lazy to varnio_media_resolve and Load, which has LoadNow fill the slots,
 * and then carries on into the real function. LoadSoon does the same loading ahead of time on a
 * background thread, and whichever thread comes first does the work while the others wait. Without
 * the macro the same interface is a set of constants and empty functions.
 */
#include "player/MediaLibs.h"

#ifdef VARNIO_MEDIA_LIBS_LATE

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <dlfcn.h>
#include <iterator>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/version.h>
#include <libavfilter/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

// Every FFmpeg function the program calls. A call to one missing here fails to link, so the
// list cannot fall behind the code.
#define VARNIO_MEDIA_FUNCTIONS(X)                                                                            \
    X(av_buffer_create)                                                                                      \
    X(av_buffersink_get_frame)                                                                               \
    X(av_buffersink_get_time_base)                                                                           \
    X(av_buffersrc_add_frame)                                                                                \
    X(av_buffersrc_add_frame_flags)                                                                          \
    X(av_channel_layout_default)                                                                             \
    X(av_cpu_count)                                                                                          \
    X(av_dict_get)                                                                                           \
    X(av_find_best_stream)                                                                                   \
    X(av_frame_alloc)                                                                                        \
    X(av_frame_copy_props)                                                                                   \
    X(av_frame_free)                                                                                         \
    X(av_frame_get_buffer)                                                                                   \
    X(av_frame_ref)                                                                                          \
    X(av_frame_unref)                                                                                        \
    X(av_free)                                                                                               \
    X(av_freep)                                                                                              \
    X(av_get_pix_fmt_name)                                                                                   \
    X(av_get_sample_fmt_name)                                                                                \
    X(av_index_search_timestamp)                                                                             \
    X(av_log_format_line2)                                                                                   \
    X(av_log_set_callback)                                                                                   \
    X(av_log_set_level)                                                                                      \
    X(av_malloc)                                                                                             \
    X(av_packet_alloc)                                                                                       \
    X(av_packet_free)                                                                                        \
    X(av_packet_unref)                                                                                       \
    X(av_pix_fmt_desc_get)                                                                                   \
    X(av_read_frame)                                                                                         \
    X(av_rescale_q)                                                                                          \
    X(av_seek_frame)                                                                                         \
    X(avcodec_alloc_context3)                                                                                \
    X(avcodec_decode_subtitle2)                                                                              \
    X(avcodec_descriptor_get)                                                                                \
    X(avcodec_find_decoder)                                                                                  \
    X(avcodec_flush_buffers)                                                                                 \
    X(avcodec_free_context)                                                                                  \
    X(avcodec_open2)                                                                                         \
    X(avcodec_parameters_to_context)                                                                         \
    X(avcodec_receive_frame)                                                                                 \
    X(avcodec_send_packet)                                                                                   \
    X(avfilter_get_by_name)                                                                                  \
    X(avfilter_graph_alloc)                                                                                  \
    X(avfilter_graph_alloc_filter)                                                                           \
    X(avfilter_graph_config)                                                                                 \
    X(avfilter_graph_free)                                                                                   \
    X(avfilter_graph_send_command)                                                                           \
    X(avfilter_init_str)                                                                                     \
    X(avfilter_link)                                                                                         \
    X(avformat_alloc_context)                                                                                \
    X(avformat_close_input)                                                                                  \
    X(avformat_find_stream_info)                                                                             \
    X(avformat_flush)                                                                                        \
    X(avformat_free_context)                                                                                 \
    X(avformat_index_get_entries_count)                                                                      \
    X(avformat_index_get_entry)                                                                              \
    X(avformat_open_input)                                                                                   \
    X(avio_alloc_context)                                                                                    \
    X(avio_context_free)                                                                                     \
    X(avio_flush)                                                                                            \
    X(avsubtitle_free)                                                                                       \
    X(sws_freeContext)                                                                                       \
    X(sws_getCachedContext)                                                                                  \
    X(sws_getContext)                                                                                        \
    X(sws_getCoefficients)                                                                                   \
    X(sws_scale)                                                                                             \
    X(sws_setColorspaceDetails)

// Each function jumps through its slot. A slot first points at a path that saves the argument
// registers, loads the libraries and jumps on through the now filled slot, so the first call
// of any function from any thread arrives with its arguments untouched, the stack ones included.
#define VARNIO_MEDIA_STUB(name)                                                                              \
    asm(".pushsection .text\n"                                                                               \
        ".globl " #name "\n"                                                                                 \
        ".type " #name ", @function\n"                                                                       \
        ".p2align 4\n" #name ":\n"                                                                           \
        "    jmpq *varnio_slot_" #name "(%rip)\n"                                                            \
        ".size " #name ", .-" #name "\n"                                                                     \
        "varnio_lazy_" #name ":\n"                                                                           \
        "    leaq varnio_slot_" #name "(%rip), %r11\n"                                                       \
        "    jmp varnio_media_lazy\n"                                                                        \
        ".popsection\n"                                                                                      \
        ".pushsection .data\n"                                                                               \
        ".p2align 3\n"                                                                                       \
        ".globl varnio_slot_" #name "\n"                                                                     \
        ".hidden varnio_slot_" #name "\n"                                                                    \
        "varnio_slot_" #name ":\n"                                                                           \
        "    .quad varnio_lazy_" #name "\n"                                                                  \
        ".popsection\n");
// Defines each listed name as a global function of the program itself, so an ordinary call to it
// links here. Both the stub and its lazy path jump rather than call, so the caller's return
// address stays on top of the stack and the real function returns straight to the caller. %r11 can
// carry the slot's address because the calling convention passes no argument in it and lets a call
// overwrite it.
VARNIO_MEDIA_FUNCTIONS(VARNIO_MEDIA_STUB)

// %r11 holds the slot. Saved: the integer and vector argument registers and %rax (the vector
// count of a variadic call); the stack stays 16-byte aligned for the call.
asm(".pushsection .text\n"
    ".p2align 4\n"
    "varnio_media_lazy:\n"
    "    pushq %rdi\n"
    "    pushq %rsi\n"
    "    pushq %rdx\n"
    "    pushq %rcx\n"
    "    pushq %r8\n"
    "    pushq %r9\n"
    "    pushq %rax\n"
    "    pushq %r11\n"
    "    subq $136, %rsp\n"
    "    movdqu %xmm0, 0(%rsp)\n"
    "    movdqu %xmm1, 16(%rsp)\n"
    "    movdqu %xmm2, 32(%rsp)\n"
    "    movdqu %xmm3, 48(%rsp)\n"
    "    movdqu %xmm4, 64(%rsp)\n"
    "    movdqu %xmm5, 80(%rsp)\n"
    "    movdqu %xmm6, 96(%rsp)\n"
    "    movdqu %xmm7, 112(%rsp)\n"
    "    call varnio_media_resolve@PLT\n"
    "    movdqu 0(%rsp), %xmm0\n"
    "    movdqu 16(%rsp), %xmm1\n"
    "    movdqu 32(%rsp), %xmm2\n"
    "    movdqu 48(%rsp), %xmm3\n"
    "    movdqu 64(%rsp), %xmm4\n"
    "    movdqu 80(%rsp), %xmm5\n"
    "    movdqu 96(%rsp), %xmm6\n"
    "    movdqu 112(%rsp), %xmm7\n"
    "    addq $136, %rsp\n"
    "    popq %r11\n"
    "    popq %rax\n"
    "    popq %r9\n"
    "    popq %r8\n"
    "    popq %rcx\n"
    "    popq %rdx\n"
    "    popq %rsi\n"
    "    popq %rdi\n"
    "    jmpq *(%r11)\n"
    ".popsection\n");

// Declares the slots defined in the assembly above as C++ variables, so that the table below can
// take their addresses. The name and the hidden visibility must match what VARNIO_MEDIA_STUB
// emits, or the reference does not link.
#define VARNIO_MEDIA_SLOT(name) extern "C" __attribute__((visibility("hidden"))) void* varnio_slot_##name;
VARNIO_MEDIA_FUNCTIONS(VARNIO_MEDIA_SLOT)

namespace {

// Ties a function's name to the slot its stub jumps through; LoadNow looks up the one and writes
// the result to the other.
struct Entry {
    const char* name;
    void** slot;
};

// For av_free this gives {"av_free", &varnio_slot_av_free}, so the looked-up name and the slot
// cannot drift apart.
#define VARNIO_MEDIA_ENTRY(name) {#name, &varnio_slot_##name},
const Entry kEntries[] = {VARNIO_MEDIA_FUNCTIONS(VARNIO_MEDIA_ENTRY)};

// In the order they depend on each other; a later one finds the earlier ones loaded.
const char* const kLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR),
};

// Kept apart from the static in Load so that Loaded can be asked at any moment without starting a
// load or waiting for one.
std::atomic<bool> g_loaded{false};

// Works in two steps: it opens every library and looks up every function first, and writes the
// slots only when nothing is missing. A failure therefore leaves every slot on its lazy path,
// never a half-filled table. Libraries opened before the failure stay open. Load is its only
// caller and runs it once.
bool LoadNow()
{
    // The handles stay open for the life of the process: the engine may run until its end.
    void* handles[std::size(kLibraries)];
    // The file names carry the major version of the headers this was compiled with: a
    // LIBAVUTIL_VERSION_MAJOR of 58 would ask for libavutil.so.58. A library of another major
    // version is not accepted in its place, since its structures may be laid out differently.
    for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
        // RTLD_NOW makes a library with unresolved functions fail here, where it can be reported,
        // and not at some later call. RTLD_LOCAL keeps the symbols out of the global scope, so the
        // lookups below go through the handles.
        handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            // dlerror describes the latest failure, so it is read before any other dl call can
            // replace it.
            qWarning("cannot load %s: %s", kLibraries[i], dlerror());
            return false;
        }
    }
    // Addresses wait here until all are known; the index is the same as in kEntries.
    void* found[std::size(kEntries)];
    for (std::size_t e = 0; e < std::size(kEntries); ++e) {
        found[e] = nullptr;
        // The prefix does not tell which library holds a function (av_read_frame is in
        // libavformat, av_buffersrc_add_frame in libavfilter), so each handle is asked in turn and
        // the first match ends the search.
        for (void* handle : handles)
            if ((found[e] = dlsym(handle, kEntries[e].name)))
                break;
        // One missing function fails the whole load, even if the program would not have called it
        // in this run.
        if (!found[e]) {
            qWarning("the media libraries lack %s", kEntries[e].name);
            return false;
        }
    }
    // Other threads may jump through a slot while it is written; each store is one aligned word.
    for (std::size_t e = 0; e < std::size(kEntries); ++e)
        __atomic_store_n(kEntries[e].slot, found[e], __ATOMIC_RELEASE);
    // Set after the last slot is written. The release store pairs with the acquire load in Loaded,
    // so a thread that reads true also sees every slot filled.
    g_loaded.store(true, std::memory_order_release);
    return true;
}

// Joins the background load when the process ends, so that no thread is still inside the
// dynamic loader while the libraries are torn down. Started and joined on the GUI thread.
struct Background {
    // Not joinable until LoadSoon assigns a running thread to it.
    std::thread thread;
    void Join()
    {
        // False when no thread was started and also after a first join, so MediaLibs::Join
        // followed by the destructor joins once.
        if (thread.joinable())
            thread.join();
    }
    // Destroying a std::thread that is still joinable terminates the program, so the join has to
    // come before the member goes.
    ~Background() { Join(); }
};

// Has static storage, so its destructor runs during a normal exit, after main has returned.
Background g_background;

} // namespace

// Called by name from varnio_media_lazy, hence extern "C". At that call the return address (8
// bytes), eight pushes (64) and the 136 bytes reserved make 208, a multiple of 16, as the calling
// convention requires; changing the saved registers means redoing this sum. The failure must not
// return: the slot would still point at the lazy path, and the jump through it would come back
// here without end.
extern "C" __attribute__((visibility("hidden"))) void varnio_media_resolve()
{
    if (!MediaLibs::Load())
        qFatal("the media libraries (FFmpeg) cannot be loaded");
}

namespace MediaLibs {

// The language runs the initialiser of a local static once and makes concurrent callers wait for
// it. The result is kept, so a failed load is not tried again. LoadNow, and a message handler its
// qWarning reaches, must not call an FFmpeg function: with the slots unfilled, that would enter
// Load again on the same thread while the static is still being initialised.
bool Load()
{
    static const bool loaded = LoadNow();
    return loaded;
}

// An FFmpeg call made while the thread is still loading needs no special care: it takes the lazy
// path and waits inside Load. The result is not looked at here; after a failure, the next FFmpeg
// call through a stub ends the process in varnio_media_resolve.
void LoadSoon()
{
    // Later calls do nothing, even after Join. Assigning a second thread over a joinable one would
    // terminate the program.
    static std::once_flag started;
    std::call_once(started, [] { g_background.thread = std::thread([] { Load(); }); });
}

// Waits only for the background thread; a load that another thread began by calling an FFmpeg
// function is not tracked here. May be called when LoadSoon never was.
void Join()
{
    g_background.Join();
}

// Stays false while a load is under way and after one that failed, so false alone does not tell
// the two apart.
bool Loaded()
{
    return g_loaded.load(std::memory_order_acquire);
}

bool Late()
{
    return true;
}

} // namespace MediaLibs

#else

namespace MediaLibs {

// Here the libraries are linked, so the dynamic loader has bound them before main or the program
// would not have started; there is nothing left that could fail.
bool Load()
{
    return true;
}

// Kept as an empty function so that callers need no conditional of their own.
void LoadSoon() {}

void Join() {}

// True from the start, so code that waits for the libraries goes ahead at once.
bool Loaded()
{
    return true;
}

bool Late()
{
    return false;
}

} // namespace MediaLibs

#endif
