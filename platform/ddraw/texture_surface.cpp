// Texture surfaces on OpenGL: a texture surface whose pixels are 1-5-5-5 (the format the
// texture table chooses first) goes to OpenGL as it is stored, as a GL_RGB5_A1 texture, so
// the alpha bit of every texel survives exactly; other formats take the general path.
#include "platform/ddraw/ddinternal.h"

namespace qvdd {

using namespace qvgl;

bool UploadPacked1555(Surface* s) {
  const DDPIXELFORMAT& f = s->format;
  if (f.dwRGBBitCount != 16 || !(f.dwFlags & DDPF_ALPHAPIXELS) || f.dwRGBAlphaBitMask != 0x8000 ||
      f.dwRBitMask != 0x7C00 || f.dwGBitMask != 0x03E0 || f.dwBBitMask != 0x001F)
    return false;
  if (s->pitch % 2 != 0) return false;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, s->pitch / 2);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, s->width, s->height, 0, GL_BGRA,
               GL_UNSIGNED_SHORT_1_5_5_5_REV, s->pixels.data());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return true;
}

}  // namespace qvdd
