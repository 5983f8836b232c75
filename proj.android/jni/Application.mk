APP_STL := c++_static
APP_ABI := armeabi-v7a arm64-v8a
APP_PLATFORM := android-21
# The game uses dynamic_cast; the libraries it links may throw, the game itself never does.
APP_CPPFLAGS := -frtti -fexceptions
