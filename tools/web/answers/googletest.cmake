# key: googletest=1.12.1-0.2 -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON 4289f06fb3d49478a34b82ae1f6419b9 binaryen=108-1 clang-14=1:14.0.6-12 cmake=3.25.1-1 emscripten=3.1.6~dfsg-5 lld-14=1:14.0.6-12
# Configure-check results of this key, written by tools/web/check-answers.
set(CMAKE_HAVE_LIBC_PTHREAD "1" CACHE INTERNAL "")
