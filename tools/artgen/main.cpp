// fragtally-artgen: draws every picture the window uses, the desktop icons and
// the example level shots, so the art can be rebuilt from source and changed
// in one place. Run by hand and commit the output:
//
//   fragtally-artgen <repo-root> [--map NAME ...]
//
// All pictures are painted here; nothing is loaded from outside.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int kJpegQuality = 92;

// Bold sans faces found on a stock Debian desktop; Qt falls back in order.
QFont BoldFont(qreal pixelSize, bool narrow = false) {
  QFont f;
  f.setFamilies(narrow ? QStringList{"Nimbus Sans Narrow", "DejaVu Sans Condensed", "DejaVu Sans"}
                       : QStringList{"Nimbus Sans", "DejaVu Sans"});
  f.setWeight(QFont::Bold);
  f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// ---------------------------------------------------------------- blur

// Three box blurs in a row approximate a gaussian well enough for glows and
// soft textures. Works on premultiplied pixels so transparent edges stay clean.
void BoxBlurPass(QImage &img, int radius, bool horizontal) {
  if (radius < 1) return;
  const int w = img.width();
  const int h = img.height();
  const int lines = horizontal ? h : w;
  const int len = horizontal ? w : h;
  std::vector<QRgb> src(std::size_t(len), 0);
  const int window = 2 * radius + 1;
  for (int line = 0; line < lines; ++line) {
    auto px = [&](int i) -> QRgb & {
      return horizontal ? reinterpret_cast<QRgb *>(img.scanLine(line))[i]
                        : reinterpret_cast<QRgb *>(img.scanLine(i))[line];
    };
    for (int i = 0; i < len; ++i) src[std::size_t(i)] = px(i);
    // Edges extend the border pixel, so a filled image does not darken at its rim.
    auto at = [&](int i) { return src[std::size_t(std::clamp(i, 0, len - 1))]; };
    long a = 0, r = 0, g = 0, b = 0;
    for (int i = -radius; i <= radius; ++i) {
      const QRgb c = at(i);
      a += qAlpha(c);
      r += qRed(c);
      g += qGreen(c);
      b += qBlue(c);
    }
    for (int i = 0; i < len; ++i) {
      px(i) = qRgba(int(r / window), int(g / window), int(b / window), int(a / window));
      const QRgb out = at(i - radius);
      const QRgb in = at(i + radius + 1);
      a += qAlpha(in) - qAlpha(out);
      r += qRed(in) - qRed(out);
      g += qGreen(in) - qGreen(out);
      b += qBlue(in) - qBlue(out);
    }
  }
}

void Blur(QImage &img, int radius) {
  for (int pass = 0; pass < 3; ++pass) {
    BoxBlurPass(img, radius, true);
    BoxBlurPass(img, radius, false);
  }
}

// ---------------------------------------------------------------- shapes and text

QPainterPath StarPath(QPointF centre, qreal outer, qreal inner, qreal rotationDeg = 0) {
  QPainterPath p;
  for (int i = 0; i < 10; ++i) {
    const qreal r = (i % 2 == 0) ? outer : inner;
    const qreal a = (rotationDeg - 90.0 + 36.0 * i) * std::numbers::pi / 180.0;
    const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    if (i == 0)
      p.moveTo(pt);
    else
      p.lineTo(pt);
  }
  p.closeSubpath();
  return p;
}

// Text as an outline, centred horizontally on cx with its capital letters
// centred vertically on cy (descenders hang below, as on a printed line).
QPainterPath TextPath(const QString &text, const QFont &font, qreal cx, qreal cy) {
  QPainterPath p;
  p.addText(0, 0, font, text);
  const QRectF b = p.boundingRect();
  const qreal cap = QFontMetricsF(font).capHeight();
  return QTransform::fromTranslate(cx - b.center().x(), cy + cap / 2.0).map(p);
}

// Shrinks the font until the text fits the given width.
QFont FitFont(const QString &text, QFont font, qreal maxWidth) {
  for (;;) {
    QPainterPath p;
    p.addText(0, 0, font, text);
    if (p.boundingRect().width() <= maxWidth || font.pixelSize() <= 6) return font;
    font.setPixelSize(font.pixelSize() - 1);
  }
}

// Polished metal: bright sky above, a dark horizon just under the middle,
// and a lighter ground reflecting towards the bottom.
QLinearGradient ChromeGradient(const QRectF &r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0.00, QColor(252, 252, 255));
  g.setColorAt(0.30, QColor(214, 220, 230));
  g.setColorAt(0.49, QColor(150, 158, 172));
  g.setColorAt(0.52, QColor(52, 50, 58));
  g.setColorAt(0.62, QColor(96, 92, 100));
  g.setColorAt(0.85, QColor(205, 200, 205));
  g.setColorAt(1.00, QColor(250, 246, 240));
  return g;
}

void DrawChrome(QPainter &p, const QPainterPath &path, qreal outline) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // A soft dark rim first so light letters still read on light ground.
  p.setPen(QPen(QColor(0, 0, 0, 150), outline * 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(ChromeGradient(path.boundingRect()));
  p.drawPath(path);
  p.setPen(QPen(QColor(28, 24, 28), outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.restore();
}

// A blurred halo of the shape, drawn under it.
void drawGlow(QPainter &p, const QSize &canvas, const QPainterPath &path, QColor colour, qreal spread, int radius,
              int layers = 2) {
  QImage glow(canvas, QImage::Format_ARGB32_Premultiplied);
  glow.fill(Qt::transparent);
  {
    QPainter g(&glow);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(colour, spread, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(colour);
    g.drawPath(path);
  }
  Blur(glow, radius);
  for (int i = 0; i < layers; ++i) p.drawImage(0, 0, glow);
}

// ---------------------------------------------------------------- saving

bool Save(const QImage &img, const QString &path, bool ok = true) {
  const bool jpeg = path.endsWith(".jpg");
  // JPEG has no alpha: flatten onto black explicitly rather than trusting the writer.
  QImage out = img.convertToFormat(QImage::Format_RGB32);
  if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !out.save(path, nullptr, jpeg ? kJpegQuality : -1)) {
    std::fprintf(stderr, "fragtally-artgen: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("wrote %s (%dx%d)\n", qPrintable(path), out.width(), out.height());
  return ok;
}

// ---------------------------------------------------------------- backgrounds

// Reddish orange at the top to black at the bottom, shared by all buttons.
void ButtonGround(QPainter &p, const QRectF &r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0.00, QColor(226, 86, 28));
  g.setColorAt(0.35, QColor(160, 48, 14));
  g.setColorAt(0.75, QColor(40, 10, 4));
  g.setColorAt(1.00, QColor(0, 0, 0));
  p.fillRect(r, g);
}

// A soft, muted, cloudy texture: fractal value noise coloured from dull
// umber to rust, then blurred so it reads as depth rather than detail.
QImage MottledTexture(QSize size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  QImage grey(size, QImage::Format_ARGB32_Premultiplied);
  grey.fill(QColor(128, 128, 128));
  {
    QPainter p(&grey);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    qreal weight = 0.55;
    for (int cell : {96, 48, 24, 12, 6}) {
      QImage small(size.width() / cell + 2, size.height() / cell + 2, QImage::Format_RGB32);
      for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
          const int v = byte(rng);
          small.setPixel(x, y, qRgb(v, v, v));
        }
      p.setOpacity(weight);
      p.drawImage(QRectF(0, 0, small.width() * cell, small.height() * cell),
                  small.scaled(small.size() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      weight *= 0.6;
    }
  }
  QImage tex(size, QImage::Format_ARGB32_Premultiplied);
  const QColor lo(46, 30, 26), mid(104, 70, 50), hi(168, 112, 66);
  auto mix = [](const QColor &a, const QColor &b, qreal t) {
    return qRgb(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                int(a.blue() + (b.blue() - a.blue()) * t));
  };
  for (int y = 0; y < size.height(); ++y) {
    const QRgb *in = reinterpret_cast<const QRgb *>(grey.constScanLine(y));
    QRgb *out = reinterpret_cast<QRgb *>(tex.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      // Stretch the contrast around the middle grey before colouring.
      const qreal v = std::clamp((qGray(in[x]) - 128) / 85.0 + 0.5, 0.0, 1.0);
      out[x] = v < 0.5 ? mix(lo, mid, v * 2) : mix(mid, hi, (v - 0.5) * 2);
    }
  }
  Blur(tex, 4);
  return tex;
}

QImage MakeBackground() {
  const QSize size(870, 707);
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);

  // The window shows the top-left 854x661; keep the orange there, not below it.
  QLinearGradient sky(0, 0, 0, 661);
  sky.setColorAt(0.00, QColor(10, 6, 6));
  sky.setColorAt(0.30, QColor(34, 14, 8));
  sky.setColorAt(0.65, QColor(110, 40, 10));
  sky.setColorAt(1.00, QColor(196, 86, 20));
  p.fillRect(img.rect(), sky);

  // The big star on the right, points running off the edges.
  const QPainterPath star = StarPath(QPointF(700, 350), 450, 185, -6);
  {
    QImage shade(size, QImage::Format_ARGB32_Premultiplied);
    shade.fill(Qt::transparent);
    QPainter s(&shade);
    s.setRenderHint(QPainter::Antialiasing);
    s.setPen(Qt::NoPen);
    s.setBrush(QColor(0, 0, 0, 150));
    s.drawPath(star.translated(6, 10));
    s.end();
    Blur(shade, 14);
    p.drawImage(0, 0, shade);
  }
  p.save();
  p.setClipPath(star);
  p.setOpacity(0.62);
  p.drawImage(0, 0, MottledTexture(size, 0x5eed));
  p.setOpacity(1.0);
  // Light from above-left, fading into the dark ground below.
  QLinearGradient tint(300, 0, 870, 707);
  tint.setColorAt(0.0, QColor(255, 190, 120, 40));
  tint.setColorAt(0.6, QColor(0, 0, 0, 30));
  tint.setColorAt(1.0, QColor(0, 0, 0, 90));
  p.fillRect(img.rect(), tint);
  p.restore();
  // A bevelled rim: lit along the upper-left edges, in shadow along the lower-right.
  p.fillPath(star.subtracted(star.translated(3, 3)), QColor(255, 190, 120, 90));
  p.fillPath(star.subtracted(star.translated(-3, -3)), QColor(0, 0, 0, 110));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(30, 12, 6, 160), 1.0));
  p.drawPath(star);

  // Warm light pooling behind the title.
  QRadialGradient pool(QPointF(427, 340), 360);
  pool.setColorAt(0.0, QColor(255, 110, 20, 50));
  pool.setColorAt(1.0, QColor(255, 110, 20, 0));
  p.fillRect(img.rect(), pool);

  // The product name across the middle, with the maker's address under it.
  const QPainterPath title = TextPath("Fragtally", BoldFont(132), 427, 318);
  const QPainterPath web = TextPath("www.dromlin.example", BoldFont(34), 427, 410);
  drawGlow(p, size, title, QColor(255, 120, 20, 200), 10, 14, 2);
  drawGlow(p, size, web, QColor(255, 120, 20, 150), 3, 5, 1);
  DrawChrome(p, title, 1.6);
  DrawChrome(p, web, 1.0);
  p.end();
  return img;
}

// ---------------------------------------------------------------- the star icon

QImage MakeStarIcon(int s) {
  QImage img(s, s, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient ground(0, 0, s, s);
  ground.setColorAt(0.0, QColor(96, 4, 4));
  ground.setColorAt(0.55, QColor(190, 50, 8));
  ground.setColorAt(1.0, QColor(255, 150, 20));
  p.fillRect(img.rect(), ground);

  const qreal c = s / 2.0;
  const QPointF centre(c, c + s * 0.035);
  const QPainterPath star = StarPath(centre, s * 0.49, s * 0.205);
  if (s >= 64) {
    QImage shade(img.size(), QImage::Format_ARGB32_Premultiplied);
    shade.fill(Qt::transparent);
    QPainter g(&shade);
    g.setRenderHint(QPainter::Antialiasing);
    g.fillPath(star.translated(s * 0.02, s * 0.03), QColor(40, 0, 0, 170));
    g.end();
    Blur(shade, std::max(1, s / 40));
    p.drawImage(0, 0, shade);
  }
  // Gold: bright top, warm darker lower half with a reflected glint.
  QLinearGradient gold(0, centre.y() - s * 0.49, 0, centre.y() + s * 0.4);
  gold.setColorAt(0.00, QColor(255, 248, 196));
  gold.setColorAt(0.35, QColor(250, 208, 80));
  gold.setColorAt(0.55, QColor(176, 118, 14));
  gold.setColorAt(0.80, QColor(226, 170, 40));
  gold.setColorAt(1.00, QColor(255, 226, 120));
  p.fillPath(star, gold);
  // Bevel: each ray is split along its axis into a lit and a shaded facet.
  for (int i = 0; i < 5; ++i) {
    const qreal a = (-90.0 + 72.0 * i) * std::numbers::pi / 180.0;
    const qreal b = (-90.0 + 72.0 * i + 36.0) * std::numbers::pi / 180.0;
    const QPointF tip(centre.x() + s * 0.49 * std::cos(a), centre.y() + s * 0.49 * std::sin(a));
    const QPointF notch(centre.x() + s * 0.205 * std::cos(b), centre.y() + s * 0.205 * std::sin(b));
    QPainterPath facet;
    facet.moveTo(centre);
    facet.lineTo(tip);
    facet.lineTo(notch);
    facet.closeSubpath();
    p.fillPath(facet, QColor(90, 40, 0, 70));
  }
  const qreal pen = std::max(1.0, s / 48.0);
  p.setPen(QPen(QColor(110, 50, 0), pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(star);
  if (s >= 64) {
    p.setPen(QPen(QColor(255, 250, 220, 150), pen * 0.8));
    p.drawPath(StarPath(centre, s * 0.49 - pen * 1.8, s * 0.205 - pen * 0.8));
  }
  p.end();
  return img.convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------- buttons

QImage MakeTextButton(const QString &text, qreal maxWidth, qreal fontPx, bool glow) {
  const QSize size(150, 80);
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  ButtonGround(p, QRectF(0, 0, 150, 80));
  const QFont font = FitFont(text, BoldFont(fontPx), maxWidth);
  const QPainterPath path = TextPath(text, font, 75, 40);
  if (glow) drawGlow(p, size, path, QColor(255, 140, 30, 230), 3, 3, 2);
  DrawChrome(p, path, 0.8);
  p.end();
  return img;
}

QImage MakeArrow(bool right) {
  const QSize size(56, 30);
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  ButtonGround(p, QRectF(0, 0, 56, 30));
  QPainterPath arrow;
  arrow.moveTo(12, 11);
  arrow.lineTo(30, 11);
  arrow.lineTo(30, 5);
  arrow.lineTo(45, 15);
  arrow.lineTo(30, 25);
  arrow.lineTo(30, 19);
  arrow.lineTo(12, 19);
  arrow.closeSubpath();
  if (!right) arrow = QTransform(-1, 0, 0, 1, 56, 0).map(arrow);
  drawGlow(p, size, arrow, QColor(255, 140, 30, 200), 2, 2, 1);
  DrawChrome(p, arrow, 0.8);
  p.end();
  return img;
}

QImage MakeLevelshotPlaceholder() {
  const QSize size(150, 80);
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath big = TextPath("MAP", BoldFont(72), 75, 40);
  QLinearGradient bronze(0, 4, 0, 76);
  bronze.setColorAt(0.0, QColor(120, 78, 36));
  bronze.setColorAt(0.5, QColor(74, 44, 18));
  bronze.setColorAt(1.0, QColor(40, 22, 8));
  p.fillPath(big, bronze);
  p.setPen(QPen(QColor(150, 100, 50, 120), 1));
  p.drawPath(big);

  const QFont small = BoldFont(12);
  const QStringList lines{"If You want show", "levelshots", "see readme.txt!"};
  for (int i = 0; i < lines.size(); ++i) {
    const QPainterPath t = TextPath(lines[i], small, 75, 24 + 16 * i);
    p.setPen(QPen(QColor(0, 0, 0, 200), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t);
    p.setPen(Qt::NoPen);
    p.fillPath(t, Qt::white);
  }
  p.end();
  return img;
}

// ---------------------------------------------------------------- level shots

struct MapTheme {
  QColor top, bottom, accent;
  int pattern;  // 0 waves, 1 blocks, 2 battlements, 3 stripes
};

MapTheme ThemeFor(const QString &name) {
  if (name == "mp_harbor") return {QColor(18, 52, 86), QColor(8, 20, 36), QColor(120, 190, 230), 0};
  if (name == "mp_quarry") return {QColor(132, 100, 64), QColor(48, 34, 22), QColor(236, 210, 160), 1};
  if (name == "mp_citadel") return {QColor(74, 64, 96), QColor(24, 20, 36), QColor(196, 186, 220), 2};
  if (name == "mp_foundry") return {QColor(60, 22, 10), QColor(14, 8, 6), QColor(255, 130, 30), 3};
  // Any other map: a colour and pattern that stay the same for the same name.
  // FNV-1a, so the look does not change with the Qt version's own hash.
  std::uint32_t h = 2166136261u;
  for (const QChar ch : name) h = (h ^ ch.unicode()) * 16777619u;
  const int hue = int(h % 360);
  return {QColor::fromHsv(hue, 150, 120), QColor::fromHsv(hue, 170, 30), QColor::fromHsv((hue + 20) % 360, 90, 240),
          int((h / 360) % 4)};
}

QString DisplayName(QString name) {
  if (name.startsWith("mp_", Qt::CaseInsensitive)) name = name.mid(3);
  return name.replace('_', ' ').toUpper();
}

QImage MakeLevelshot(const QString &name) {
  const QSize size(256, 138);
  const MapTheme t = ThemeFor(name);
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0, t.top);
  g.setColorAt(1, t.bottom);
  p.fillRect(img.rect(), g);

  QColor line = t.accent;
  line.setAlpha(60);
  p.setPen(QPen(line, 2));
  p.setBrush(Qt::NoBrush);
  switch (t.pattern) {
    case 0:  // waves
      for (int row = 0; row < 9; ++row) {
        QPainterPath w;
        const qreal y = 60 + row * 10;
        w.moveTo(0, y);
        for (int x = 0; x <= 256; x += 4) w.lineTo(x, y + 3 * std::sin((x + row * 17) / 14.0));
        p.drawPath(w);
      }
      break;
    case 1:  // stacked stone blocks
      for (int row = 0; row < 8; ++row)
        for (int col = -1; col < 8; ++col) p.drawRect(QRectF(col * 40 + (row % 2) * 20, 10 + row * 17, 40, 17));
      break;
    case 2: {  // a wall with battlements along the bottom
      QPainterPath wall;
      wall.moveTo(0, 138);
      wall.lineTo(0, 96);
      for (int x = 0; x < 256; x += 32) {
        wall.lineTo(x, 84);
        wall.lineTo(x + 16, 84);
        wall.lineTo(x + 16, 96);
        wall.lineTo(x + 32, 96);
      }
      wall.lineTo(256, 138);
      wall.closeSubpath();
      QColor fill = t.accent;
      fill.setAlpha(40);
      p.fillPath(wall, fill);
      p.drawPath(wall);
      break;
    }
    default:  // hazard stripes
      for (int x = -138; x < 256; x += 22)
        p.fillPath(
            [&] {
              QPainterPath s;
              s.addPolygon(QPolygonF{QPointF(x, 138), QPointF(x + 11, 138), QPointF(x + 149, 0), QPointF(x + 138, 0)});
              return s;
            }(),
            line);
      break;
  }
  // A soft vignette focuses the card on its name.
  QRadialGradient v(QPointF(128, 69), 160);
  v.setColorAt(0.5, QColor(0, 0, 0, 0));
  v.setColorAt(1.0, QColor(0, 0, 0, 150));
  p.fillRect(img.rect(), v);

  const QString title = DisplayName(name);
  const QFont font = FitFont(title, BoldFont(40), 228);
  const QPainterPath path = TextPath(title, font, 128, 62);
  QColor glow = t.accent;
  glow.setAlpha(170);
  drawGlow(p, size, path, glow, 4, 5, 2);
  DrawChrome(p, path, 1.0);

  const QPainterPath sub = TextPath(name, BoldFont(12), 128, 104);
  p.fillPath(sub.translated(1, 1), QColor(0, 0, 0, 160));
  p.fillPath(sub, QColor(240, 240, 240, 220));
  p.end();
  return img;
}

}  // namespace

int main(int argc, char *argv[]) {
  // Painting text needs a platform; none with a screen is required.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QStringList args = QGuiApplication::arguments().mid(1);
  if (args.isEmpty() || args.first().startsWith("-")) {
    std::fprintf(stderr, "usage: fragtally-artgen <repo-root> [--map NAME ...]\n");
    return 2;
  }
  const QDir root(args.first());
  QStringList maps{"mp_harbor", "mp_quarry", "mp_citadel", "mp_foundry"};
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--map" && i + 1 < args.size()) {
      const QString name = args[++i];
      // The name becomes a file name: refuse anything that could leave the folder.
      if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.startsWith('.')) {
        std::fprintf(stderr, "fragtally-artgen: bad map name '%s'\n", qPrintable(name));
        return 2;
      }
      if (!maps.contains(name)) maps << name;
    } else {
      std::fprintf(stderr, "usage: fragtally-artgen <repo-root> [--map NAME ...]\n");
      return 2;
    }
  }

  const auto res = [&](const QString &f) { return root.filePath("resources/" + f); };
  bool ok = true;
  ok = Save(MakeBackground(), res("background.jpg"), ok);
  ok = Save(MakeStarIcon(32), res("star.png"), ok);
  for (int s : {32, 64, 128, 256}) ok = Save(MakeStarIcon(s), res(QString("icons/fragtally-%1.png").arg(s)), ok);
  ok = Save(MakeTextButton("Open LOG", 132, 30, true), res("open.jpg"), ok);
  ok = Save(MakeTextButton("Open LOG", 132, 30, false), res("open_pressed.jpg"), ok);
  // Only the middle 102 columns of the reset picture are ever shown.
  ok = Save(MakeTextButton("RESET", 86, 30, true), res("reset.jpg"), ok);
  ok = Save(MakeTextButton("RESET", 86, 30, false), res("reset_pressed.jpg"), ok);
  ok = Save(MakeArrow(true), res("next.jpg"), ok);
  ok = Save(MakeArrow(false), res("previous.jpg"), ok);
  ok = Save(MakeLevelshotPlaceholder(), res("levelshot_placeholder.jpg"), ok);
  for (const QString &m : maps) ok = Save(MakeLevelshot(m), root.filePath("examples/levelshots/" + m + ".jpg"), ok);
  return ok ? 0 : 1;
}
