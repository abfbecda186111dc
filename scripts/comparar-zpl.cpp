// Compares two pictures of one ZPL label, ours and an independent renderer's:
// how much of their ink lies together, and which barcodes read alike.
// Usage: comparar-zpl NOSSA.png REFERENCIA.png [DIFERENCA.png]; prints
// "overlap N/M barcodes". The difference picture shows the ink both have in
// black, ours alone in red, the reference's alone in blue.

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Cinza {
  int w = 0, h = 0;
  std::vector<unsigned char> p;
};

Cinza Ler(const char* caminho) {
  png_image imagem;
  std::memset(&imagem, 0, sizeof imagem);
  imagem.version = PNG_IMAGE_VERSION;
  Cinza c;
  if (!png_image_begin_read_from_file(&imagem, caminho)) return c;
  imagem.format = PNG_FORMAT_GRAY;
  c.w = static_cast<int>(imagem.width);
  c.h = static_cast<int>(imagem.height);
  c.p.resize(PNG_IMAGE_SIZE(imagem));
  png_color fundo{255, 255, 255};
  if (!png_image_finish_read(&imagem, &fundo, c.p.data(), 0, nullptr)) c = {};
  return c;
}

// Ink within `r` dots of each dot.
std::vector<char> Perto(const Cinza& c, int w, int h, int r) {
  std::vector<char> perto(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < std::min(h, c.h); ++y)
    for (int x = 0; x < std::min(w, c.w); ++x)
      if (c.p[static_cast<std::size_t>(y) * c.w + x] < 128)
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const int xx = x + dx, yy = y + dy;
            if (xx >= 0 && yy >= 0 && xx < w && yy < h) perto[static_cast<std::size_t>(yy) * w + xx] = 1;
          }
  return perto;
}

std::vector<std::string> Codigos(const Cinza& c) {
  std::vector<std::string> r;
  // GS1 DataBar is left out: ZXing's search for several symbols stops on an
  // assertion when it finds a stacked one twice.
  const auto dicas =
      ZXing::DecodeHints()
          .setFormats(ZXing::BarcodeFormat::MatrixCodes | ZXing::BarcodeFormat::Codabar | ZXing::BarcodeFormat::Code39 |
                      ZXing::BarcodeFormat::Code93 | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::EAN8 |
                      ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::UPCA |
                      ZXing::BarcodeFormat::UPCE)
          .setTryHarder(true)
          .setTryRotate(true)
          .setTryDownscale(false);
  for (const auto& b : ZXing::ReadBarcodes({c.p.data(), c.w, c.h, ZXing::ImageFormat::Lum}, dicas))
    if (b.isValid()) r.push_back(std::string(ZXing::ToString(b.format())) + ":" + b.text());
  return r;
}

void Diferenca(const Cinza& nossa, const Cinza& ref, int w, int h, const char* caminho) {
  auto tinta = [](const Cinza& c, int x, int y) {
    return x < c.w && y < c.h && c.p[static_cast<std::size_t>(y) * c.w + x] < 128;
  };
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool n = tinta(nossa, x, y), r = tinta(ref, x, y);
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      if (n && r)
        p[0] = p[1] = p[2] = 0;
      else if (n)
        p[1] = p[2] = 0;
      else if (r)
        p[0] = p[1] = 0;
    }
  png_image imagem;
  std::memset(&imagem, 0, sizeof imagem);
  imagem.version = PNG_IMAGE_VERSION;
  imagem.width = static_cast<png_uint_32>(w);
  imagem.height = static_cast<png_uint_32>(h);
  imagem.format = PNG_FORMAT_RGB;
  png_image_write_to_file(&imagem, caminho, 0, rgb.data(), 0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "uso: comparar-zpl NOSSA.png REFERENCIA.png [DIFERENCA.png]\n");
    return 2;
  }
  const Cinza nossa = Ler(argv[1]), ref = Ler(argv[2]);
  if (nossa.w == 0 || ref.w == 0) {
    std::fprintf(stderr, "imagem ilegível\n");
    return 2;
  }
  // Ink of one lying within two dots of the other's counts as shared: a dot's
  // rounding is no difference on paper.
  const int w = std::max(nossa.w, ref.w), h = std::max(nossa.h, ref.h);
  const auto pertoNossa = Perto(nossa, w, h, 2), pertoRef = Perto(ref, w, h, 2);
  long tinta = 0, junta = 0;
  auto contar = [&](const Cinza& c, const std::vector<char>& outra) {
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (c.p[static_cast<std::size_t>(y) * c.w + x] < 128) {
          ++tinta;
          junta += outra[static_cast<std::size_t>(y) * w + x];
        }
  };
  contar(nossa, pertoRef);
  contar(ref, pertoNossa);
  if (argc == 4) Diferenca(nossa, ref, w, h, argv[3]);
  auto nossos = Codigos(nossa);
  const auto deles = Codigos(ref);
  int iguais = 0;
  std::vector<std::string> iguaisLidos;
  for (const auto& c : deles)
    if (const auto it = std::find(nossos.begin(), nossos.end(), c); it != nossos.end()) {
      ++iguais;
      iguaisLidos.push_back(c);
      nossos.erase(it);
    }
  // What did not match, for whoever looks into a label.
  for (const auto& c : deles)
    if (std::find(iguaisLidos.begin(), iguaisLidos.end(), c) == iguaisLidos.end())
      std::fprintf(stderr, "só na referência: %s\n", c.c_str());
  for (const auto& c : nossos) std::fprintf(stderr, "só na nossa: %s\n", c.c_str());
  std::printf("%.3f %d/%zu\n", tinta ? static_cast<double>(junta) / tinta : 1.0, iguais, deles.size());
  return 0;
}
