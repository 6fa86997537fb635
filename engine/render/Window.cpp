/*
 * Opens an SDL window with a GL context and brings each drawn frame to its end. The constructor
 * settles the video driver, the kind of context and the swap interval; the methods then work on
 * the one Impl it filled. A frame ends either in present(), which swaps or waits, or in submit(),
 * which leaves a fence for submittedDone() to ask about. One fence is kept at a time, so a new
 * submit() forgets the one before.
 */
#include "engine/render/Window.h"

#include <cstdlib>
#include <stdexcept>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"

namespace hush::render {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Options options;
  bool gles = false;
  int offscreenWidth = 0, offscreenHeight = 0;
  GLsync submitted = nullptr;  // the end of the frame in flight

  // Deleting a fence needs the context current, so the destructor calls makeCurrent() before this.
  // Clearing the handle lets it be called again at no cost.
  void forgetSubmitted() {
    if (submitted) glDeleteSync(submitted);
    submitted = nullptr;
  }
};

// Looks only at the environment and opens no connection; a variable set to an empty string counts
// as unset.
bool Window::displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

Window::Window(const Options& options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  // SDL reads the hint when video starts, so it must come before the init below; if video already
  // runs, its driver stays.
  if (options.offscreen && !SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("no video: ") + SDL_GetError());

  // SDL chooses the window's pixel format from these attributes, so they must be set before the
  // window is made. Each try therefore makes its own window, and a failed one destroys it so that
  // the next try starts with none.
  auto tryContext = [&](bool es) -> bool {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.offscreen)
      flags |= SDL_WINDOW_HIDDEN;
    else
      flags |= SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (!impl_->window) return false;
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) {
      SDL_DestroyWindow(impl_->window);
      impl_->window = nullptr;
      return false;
    }
    impl_->gles = es;
    return true;
  };
  // A desktop without GL 3.3 core may still offer GLES 3.0.
  if (!tryContext(options.gles) && (options.gles || !tryContext(true))) {
    // Copied first, because shutting video down may replace SDL's message. It is the error of the
    // last try.
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("no GL context: " + why);
  }
  setVsync(options.vsync);
  log::info("Renderer: " + description());
}

Window::~Window() {
  if (impl_->context) {
    makeCurrent();
    impl_->forgetSubmitted();
    SDL_GL_DeleteContext(impl_->context);
  }
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  // A size of zero from SDL gives way to the size asked for in the options.
  return w > 0 ? w : impl_->options.width;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h > 0 ? h : impl_->options.height;
}

float Window::dpi() const {
  float ddpi = 0;
  const int display = SDL_GetWindowDisplayIndex(impl_->window);
  // The display index is negative on failure; that, a failed query or a zero answer all end in 96.
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) return ddpi;
  return 96.0f;
}

bool Window::gles() const { return impl_->gles; }
bool Window::offscreen() const { return impl_->options.offscreen; }

std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

std::string Window::description() const {
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(v ? v : "?") + " on " + (r ? r : "?") + " (" + SDL_GetCurrentVideoDriver() + ")";
}

void Window::makeCurrent() { SDL_GL_MakeCurrent(impl_->window, impl_->context); }

void Window::present() {
  if (impl_->options.offscreen) {
    // A pbuffer has nothing to show; wait for the frame so timings are real.
    glFinish();
    return;
  }
  SDL_GL_SwapWindow(impl_->window);
}

void Window::finish() { glFinish(); }

void Window::submit() {
  impl_->forgetSubmitted();
  impl_->submitted = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // The wait in submittedDone() passes no flush flag, so without this the fence might never reach
  // the GPU and never signal.
  glFlush();
}

bool Window::submittedDone(double seconds) {
  if (!impl_->submitted) return true;
  if (seconds < 0.0) {
    glFinish();
  } else {
    // The wait counts in nanoseconds: 0.002 s becomes 2000000, and 0 only asks without waiting.
    const auto ns = static_cast<GLuint64>(seconds * 1e9);
    const GLenum r = glClientWaitSync(impl_->submitted, 0, ns);
    if (r == GL_TIMEOUT_EXPIRED) return false;
    // A wait that failed must not pass for a frame that is done.
    if (r == GL_WAIT_FAILED) glFinish();
  }
  impl_->forgetSubmitted();
  return true;
}

void Window::setVsync(bool on) {
  // If the driver refuses to turn vsync on, the interval is set to 0 rather than left as it was.
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) SDL_GL_SetSwapInterval(0);
}

}  // namespace hush::render
