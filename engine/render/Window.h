#pragma once
// The program's window and its GL context: a desktop window with an OpenGL
// 3.3 core context, or an offscreen surface through SDL's offscreen video
// driver (EGL, no display server) for screenshots, benchmarks and tests.
// With `gles` it asks for an OpenGL ES 3.0 context, as phones have.

#include <memory>
#include <string>

namespace hush::render {

class Window {
 public:
  struct Options {
    std::string title = "Hush";
    int width = 1280;
    int height = 720;
    bool offscreen = false;
    bool fullscreen = false;
    bool vsync = true;
    bool gles = false;
  };

  // Throws std::runtime_error when no window or context can be had.
  explicit Window(const Options& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Drawable size in pixels.
  int width() const;
  int height() const;
  float dpi() const;
  bool gles() const;
  bool offscreen() const;
  std::string description() const;  // GL version and renderer
  std::string videoDriver() const;  // SDL's: "x11", "wayland", "offscreen"...

  void makeCurrent();
  // Shows the frame drawn (a window swaps; an offscreen surface has nothing
  // to show and waits for the frame instead).
  void present();
  // Waits until everything drawn so far is done.
  void finish();
  // Sends the frame's commands to the GPU without waiting for them, and
  // marks their end, so that the program can go on while the GPU works.
  void submit();
  // True once the commands submitted last are done (or none are pending),
  // waiting up to `seconds` for them; a negative time waits until they are.
  bool submittedDone(double seconds);
  void setVsync(bool on);

  // True when a display server is reachable for a real window.
  static bool displayAvailable();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hush::render
