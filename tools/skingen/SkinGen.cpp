// Draws the program's skin bitmaps: dialog backgrounds, buttons and small pictures, in a dark look,
// magenta (255, 0, 255) wherever a window is cut away. Usage: qv_skingen <output folder>
// Writes one 24-bit .bmp a picture and skins.txt with "id file width height" lines.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// Cut writes this exact value and OnPage looks for it by equality, so both must go on using the
// one constant.
const QColor kKey(255, 0, 255);
const QColor kEdge(14, 16, 21);        // what shapes are smoothed against
// The Top and Bottom pairs are the two ends of vertical gradients. A change here reaches the
// message boxes, the main windows and the channel editor's skin together.
const QColor kBodyTop(37, 41, 51);
const QColor kBodyBottom(22, 25, 31);
const QColor kTitleTop(48, 53, 66);
const QColor kTitleBottom(33, 37, 46);
const QColor kBorder(64, 71, 88);
// Blue buttons, lit tabs, title strips and the loading thumb's pressed frame share these two, with
// lighter and darker shades derived from them by lighter() and darker().
const QColor kAccent(47, 140, 255);
const QColor kAccentDark(28, 96, 196);
const QColor kText(236, 240, 246);

// A picture drawn on transparency, then laid on the key colour: a pixel at least half covered is
// the shape (smoothed against the dark edge colour, never against magenta), the rest is the key.
QImage Cut(const QImage& art) {
  // A new QImage holds undefined pixels, so both branches of the loop below have to write their
  // pixel. RGB32 has no alpha, so from here on a pixel is either shape or key.
  QImage out(art.size(), QImage::Format_RGB32);
  for (int y = 0; y < art.height(); ++y) {
    // The cast needs 32-bit pixels, and the sums below need premultiplied ones, which is what
    // Canvas makes. With plain alpha the colour would count too strongly along soft edges.
    const QRgb* s = reinterpret_cast<const QRgb*>(art.constScanLine(y));
    QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < art.width(); ++x) {
      QRgb p = s[x];
      int a = qAlpha(p);
      // The cut is at half cover: alpha 127 becomes key, 128 stays. White at alpha 128 is stored
      // as 128 for each channel, and red becomes 128 + 14 * 127 / 255 = 134, a dark grey edge with
      // no pink fringe.
      if (a < 128) {
        d[x] = kKey.rgb();
        continue;
      }
      // Premultiplied source over the edge colour.
      int r = qRed(p) + kEdge.red() * (255 - a) / 255;
      int g = qGreen(p) + kEdge.green() * (255 - a) / 255;
      int b = qBlue(p) + kEdge.blue() * (255 - a) / 255;
      // Keep every shape pixel clear of the key band.
      if (std::abs(r - 255) <= 8 && g <= 8 && std::abs(b - 255) <= 8) g = 9;
      // A solid pixel of pure magenta in the artwork arrives here as (255, 9, 255), so it can't be
      // taken for a cut-away one. Premultiplied sums already stay within 255; the limits matter
      // only if a channel exceeds its alpha.
      d[x] = qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
    }
  }
  return out;
}

// Gives the picture functions their blank sheet in the format Cut reads. The fill is needed
// because a new QImage is not cleared, and whatever stays transparent ends up as the key colour.
QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// The size is in pixels, not points, so labels keep their size whatever the screen resolution is.
// Where the font is not installed Qt picks another, and the labels come out with other shapes and
// widths.
QFont Face(int px, int weight = QFont::Normal) {
  QFont f("DejaVu Sans");
  f.setPixelSize(px);
  f.setWeight(QFont::Weight(weight));
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

// Fills a rounded plate and strokes its one-pixel border. It leaves the border pen set on the
// painter, so a caller that draws lines or text afterwards sets its own pen first.
void Panel(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom, const QColor& border) {
  QPainterPath path;
  // The half-pixel inset puts the middle of the border line on pixel centres. For a button 80 wide
  // the path runs from 0.5 to 79.5 and the stroke covers 0 to 80, a crisp line with nothing lost
  // outside the picture.
  path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillPath(path, g);
  p.setPen(QPen(border, 1));
  // drawPath also fills with the painter's current brush, which would hide the gradient just laid
  // down. The callers here come with no brush set, and must keep doing so.
  p.drawPath(path);
}

// The title glyph: a small play triangle in a ring, and the program's name.
void Brand(QPainter& p, int x, int y) {
  // The position given is the top left corner of the 15-pixel ring. The function leaves its
  // gradient brush on the painter, so the windows stroke their outline before calling it.
  QRadialGradient rg(QPointF(x + 7, y + 6), 9);
  rg.setColorAt(0, kAccent.lighter(130));
  rg.setColorAt(1, kAccentDark);
  p.setPen(Qt::NoPen);
  p.setBrush(rg);
  p.drawEllipse(QRectF(x, y, 15, 15));
  QPainterPath tri;
  tri.moveTo(x + 6, y + 4);
  tri.lineTo(x + 11.5, y + 7.5);
  tri.lineTo(x + 6, y + 11);
  tri.closeSubpath();
  p.fillPath(tri, Qt::white);
  p.setFont(Face(12, QFont::Bold));
  p.setPen(kText);
  // A point given to drawText is the left end of the baseline, not the top of the letters, hence y
  // + 12 for a 12-pixel face beside the ring.
  p.drawText(QPointF(x + 21, y + 12), "Quovantero");
}

void InfoBadge(QPainter& p, const QRectF& r) {
  // The bright spot sits a fifth of the size up and left of the middle, so the disc looks lit from
  // there. For a badge of 30 pixels that is 6 pixels each way, with a gradient radius of 21.
  QRadialGradient rg(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.7);
  rg.setColorAt(0, kAccent.lighter(125));
  rg.setColorAt(1, kAccentDark);
  p.setPen(QPen(QColor(255, 255, 255, 40), 1));
  p.setBrush(rg);
  p.drawEllipse(r);
  p.setPen(Qt::white);
  // The letter grows with the badge: 30 pixels high gives 18.6, cut to a face of 18 pixels.
  p.setFont(Face((int)(r.height() * 0.62), QFont::Bold));
  p.drawText(r, Qt::AlignCenter, "i");
}

// A message box: a title bar of the given width (tab when narrower than the box), the body, a
// separator above the button row.
QImage MessageBox(int w, int h, int titleWidth, int separatorY, const QRectF& badge) {
  QImage art = Canvas(w, h);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const int titleH = 26;
  const qreal radius = 11;
  QPainterPath shape;
  // A title as wide as the box needs one rounded rectangle only. A narrower one is joined to the
  // body below as a tab.
  if (titleWidth >= w) {
    shape.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
  } else {
    QPainterPath tab, body;
    // The tab reaches 22 pixels below the title, into the body. The body's rounded top left corner
    // spans y 26 to 37 and the tab's own bottom rounding starts at 37.5, so the left edge of the
    // joined shape stays straight.
    tab.addRoundedRect(QRectF(0.5, 0.5, titleWidth - 1, titleH + radius * 2), radius, radius);
    body.addRoundedRect(QRectF(0.5, titleH, w - 1, h - titleH - 0.5), radius, radius);
    // The outline is stroked later, so the two parts must become a single path; otherwise border
    // lines would cross the inside where they overlap.
    shape = tab.united(body).simplified();
  }
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, kBodyTop);
  g.setColorAt(1, kBodyBottom);
  p.fillPath(shape, g);
  // Title bar.
  p.save();
  // The plain rectangles that follow rely on this clip to respect the rounded corners and the
  // bottom edge; several of them are larger than the area they are meant to cover.
  p.setClipPath(shape);
  QLinearGradient tg(0, 0, 0, titleH);
  tg.setColorAt(0, kTitleTop);
  tg.setColorAt(1, kTitleBottom);
  p.fillRect(QRectF(0, 0, titleWidth, titleH), tg);
  p.fillRect(QRectF(0, titleH - 1, titleWidth, 1), QColor(0, 0, 0, 90));
  QLinearGradient accent(0, 0, titleWidth, 0);
  // The strip under the title fades along its width: full blue at the left, alpha 90 at 60 percent
  // and nothing at the right end. The colour itself stays the same, so only the strength changes.
  accent.setColorAt(0, kAccent);
  accent.setColorAt(0.6, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 90));
  accent.setColorAt(1, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 0));
  p.fillRect(QRectF(0, titleH, titleWidth, 2), accent);
  // A soft glow behind the text area.
  QRadialGradient glow(QPointF(w * 0.55, h * 0.42), w * 0.55);
  glow.setColorAt(0, QColor(60, 90, 140, 38));
  glow.setColorAt(1, QColor(60, 90, 140, 0));
  p.fillRect(QRectF(0, titleH + 2, w, h), glow);
  // Separator and the button row's darker band.
  p.fillRect(QRectF(0, separatorY + 1, w, h - separatorY), QColor(0, 0, 0, 46));
  p.fillRect(QRectF(14, separatorY, w - 28, 1), QColor(255, 255, 255, 22));
  // The clip has to go before the border is drawn, as it would cut away the outer half of the
  // stroke, which is centred on the shape's edge.
  p.restore();
  p.setPen(QPen(kBorder, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  // Brand and the badge come last because they set brushes of their own; with one of those still
  // set, drawing the border would fill the whole box.
  Brand(p, 10, 5);
  InfoBadge(p, badge);
  // Painting is ended before the picture is read, so Cut sees finished pixels. The other drawing
  // functions that return Cut(art) keep the same order.
  p.end();
  return Cut(art);
}

// There is no state for a disabled button. In the table in main the control bar's off pictures are
// drawn as Pressed, some without the blue, and the pager's off pictures as Normal.
enum class State { Normal, Hover, Pressed };

// Draws one push button, blue when primary and grey otherwise. The state picks the gradient, the
// shine and the place of the label, while the size stays the same, so the pictures of a button can
// be swapped in place.
QImage Button(int w, int h, const QString& label, State s, bool primary) {
  QImage art = Canvas(w, h);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QColor top, bottom, border;
  if (primary) {
    top = s == State::Pressed ? kAccentDark.darker(115) : s == State::Hover ? kAccent.lighter(115) : kAccent;
    bottom = s == State::Pressed ? kAccentDark.darker(130) : s == State::Hover ? kAccentDark.lighter(110) : kAccentDark;
    border = kAccentDark.darker(140);
  } else {
    // The grey button turns its gradient over when pressed, from (36, 40, 49) at the top to the
    // lighter (44, 49, 60) below, which makes it look sunk in. The blue one only gets darker.
    top = s == State::Pressed ? QColor(36, 40, 49) : s == State::Hover ? QColor(70, 78, 96) : QColor(58, 64, 79);
    bottom = s == State::Pressed ? QColor(44, 49, 60) : s == State::Hover ? QColor(50, 56, 69) : QColor(40, 45, 56);
    border = QColor(24, 27, 34);
  }
  QRectF r(0, 0, w, h);
  Panel(p, r, 7, top, bottom, border);
  // The highlight covers the upper half inside the border; at a height of 27 it runs from 1.5 to
  // 13.5. A pressed button goes without it, so it looks flat.
  if (s != State::Pressed) {
    QPainterPath shine;
    shine.addRoundedRect(r.adjusted(1.5, 1.5, -1.5, -h / 2.0), 6, 6);
    p.fillPath(shine, QColor(255, 255, 255, s == State::Hover ? 34 : 24));
  }
  p.setFont(Face(12, QFont::DemiBold));
  p.setPen(QColor(0, 0, 0, 110));
  // The label drops one pixel when pressed, and its shadow moves with it since both are placed
  // from this rectangle.
  QRectF tr = r.translated(0, s == State::Pressed ? 1 : 0);
  // The dark copy, one pixel lower, is a shadow and must be drawn first so that the light label
  // lies on top of it.
  p.drawText(tr.translated(0, 1), Qt::AlignCenter, label);
  p.setPen(kText);
  p.drawText(tr, Qt::AlignCenter, label);
  p.end();
  return Cut(art);
}

QImage TitleClose(State s) {
  const int w = 19, h = 15;
  QImage art = Canvas(w, h);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  // Only the hover and pressed states turn red. The normal colours equal those in TitleButton, so
  // the close button matches its neighbours until the mouse is on it.
  QColor top = s == State::Normal ? QColor(62, 68, 84) : s == State::Hover ? QColor(232, 80, 70) : QColor(170, 48, 40);
  QColor bottom = s == State::Normal ? QColor(46, 51, 63) : s == State::Hover ? QColor(200, 58, 50) : QColor(140, 36, 30);
  Panel(p, QRectF(0, 0, w, h), 4, top, bottom, QColor(20, 22, 28));
  // Pressing moves the cross by half a pixel right and down. At rest its middle is (9.5, 7.5), the
  // exact centre of the 19 x 15 plate, and both strokes must get the same offset to keep crossing
  // there.
  qreal o = s == State::Pressed ? 0.5 : 0;
  p.setPen(QPen(QColor(245, 245, 248), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(6.5 + o, 4.5 + o), QPointF(12.5 + o, 10.5 + o));
  p.drawLine(QPointF(12.5 + o, 4.5 + o), QPointF(6.5 + o, 10.5 + o));
  p.end();
  return Cut(art);
}

enum class Glyph { Close, Minimise, Menu };

// The small title buttons of a window: close (red when hot), minimise and menu.
QImage TitleButton(Glyph glyph, State s) {
  // Close is handed over here because of its red colours, which leaves only Minimise and Menu for
  // the code below; the else branch there is therefore the menu.
  if (glyph == Glyph::Close) return TitleClose(s);
  const int w = 19, h = 15;
  QImage art = Canvas(w, h);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  QColor top = s == State::Normal ? QColor(62, 68, 84) : s == State::Hover ? kAccent : kAccentDark;
  QColor bottom = s == State::Normal ? QColor(46, 51, 63) : s == State::Hover ? kAccentDark : kAccentDark.darker(125);
  Panel(p, QRectF(0, 0, w, h), 4, top, bottom, QColor(20, 22, 28));
  qreal o = s == State::Pressed ? 0.5 : 0;
  p.setPen(QPen(QColor(245, 245, 248), 1.6, Qt::SolidLine, Qt::RoundCap));
  if (glyph == Glyph::Minimise) {
    p.drawLine(QPointF(6 + o, 10 + o), QPointF(13 + o, 10 + o));
  } else {
    // The three bars lie at y 4.5, 7.5 and 10.5, so the middle one falls on the centre line of the
    // 15-pixel plate.
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(6 + o, 4.5 + 3 * i + o), QPointF(13 + o, 4.5 + 3 * i + o));
  }
  p.end();
  return Cut(art);
}

// A page inside the frame: a dark well with softly rounded corners.
QImage Page(int w, int h) {
  // The same drawing serves pages, the control bar, the search area and the genre selector, so it
  // has to work for heights from 31 to 429.
  QImage art = Canvas(w, h);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  Panel(p, QRectF(0, 0, w, h), 6, QColor(27, 30, 38), QColor(17, 19, 24), QColor(48, 54, 68));
  QLinearGradient sheen(0, 0, 0, 60);
  sheen.setColorAt(0, QColor(255, 255, 255, 14));
  sheen.setColorAt(1, QColor(255, 255, 255, 0));
  QPainterPath inner;
  // The sheen is 60 pixels high whatever the page is, so on the 35-pixel control bar it runs off
  // the bottom. What it leaves on the transparent corners has an alpha of 14 at most, far below
  // the 128 Cut asks for, so they still become key.
  inner.addRoundedRect(QRectF(1.5, 1.5, w - 3, 60), 5, 5);
  p.fillPath(inner, sheen);
  p.end();
  return Cut(art);
}

QImage CheckBox(bool checked) {
  const int n = 16;
  QImage art = Canvas(n, n);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  // The checked box is lit from above like a button. The empty one has the darker colour at the
  // top, so it reads as a hollow.
  if (checked) Panel(p, QRectF(0, 0, n, n), 4, kAccent, kAccentDark, kAccentDark.darker(140));
  else Panel(p, QRectF(0, 0, n, n), 4, QColor(30, 33, 41), QColor(44, 49, 60), QColor(90, 98, 118));
  if (checked) {
    QPainterPath tick;
    tick.moveTo(4, 8.5);
    tick.lineTo(7, 11.5);
    tick.lineTo(12.5, 4.5);
    // Round caps and a round join keep the two-pixel tick smooth at its ends and at the bend.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
  }
  p.end();
  return Cut(art);
}

// The slider thumb: three frames of 9 x 12 side by side (normal, hover, pressed).
// A picture shown on a page as it stands, not cut to a shape: the cut-away corners take the
// colour of the page's top band.
QImage OnPage(QImage img) {
  // The picture is passed by value, so the changes below stay out of the caller's image. It has to
  // be a result of Cut: the loop reads 32-bit pixels and finds the corners by the exact key
  // colour.
  const QRgb band = qRgb(30, 33, 41);
  for (int y = 0; y < img.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (line[x] == kKey.rgb()) line[x] = band;
  }
  return img;
}

// The frames share one picture, so whoever shows it must step by 9 pixels: frame i starts at x = 9
// * i, and the file is 27 wide.
QImage Thumb() {
  const int fw = 9, fh = 12;
  QImage art = Canvas(fw * 3, fh);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 3; ++i) {
    // The half-pixel inset keeps each frame's border within its own cell. Frame 1 has its path
    // from 9.5 to 17.5 and its stroke from 9 to 18, so nothing spills into the frames beside it.
    QRectF r(i * fw + 0.5, 0.5, fw - 1, fh - 1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, i == 0 ? QColor(232, 236, 242) : i == 1 ? QColor(255, 255, 255) : QColor(190, 200, 214));
    g.setColorAt(1, i == 0 ? QColor(170, 178, 192) : i == 1 ? kAccent.lighter(140) : kAccent);
    QPainterPath path;
    path.addRoundedRect(r, 3.5, 3.5);
    p.fillPath(path, g);
    p.setPen(QPen(QColor(20, 22, 28), 1));
    p.drawPath(path);
  }
  p.end();
  return Cut(art);
}

// A slider channel: the empty or the filled part, a groove with rounded ends on the control bar's
// own background where the volume slider stands (x 698, y 7), as tall as the bar's buttons. The
// groove runs through the middle of the thumb, which the bar places 10 pixels down.
QImage Channel(int w, int h, bool filled, const QImage& bar) {
  QImage art = Canvas(w, h);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  // Copies the piece of the bar that the slider covers, so the finished channel shows no seam. An
  // 80 x 27 piece ends at x 778 and y 34, inside the bar of 991 x 35 and clear of its rounded
  // corners, so the result has no key pixels.
  p.drawImage(0, 0, bar, 698, 7, w, h);
  // The groove is 5 pixels high, from 13.5 to 18.5, around y 16. That is the thumb's middle: it
  // starts at 10 and is 12 high, so 10 + 6. Moving the thumb in the bar means changing the 16
  // here.
  QRectF groove(0.5, 16 - 2.5, w - 1, 5);
  QPainterPath path;
  path.addRoundedRect(groove, 2.5, 2.5);
  QLinearGradient g(groove.topLeft(), groove.bottomLeft());
  if (filled) {
    g.setColorAt(0, kAccent.lighter(120));
    g.setColorAt(1, kAccentDark);
  } else {
    // Dark above and lighter below makes the empty groove look cut into the bar, while the filled
    // part is bright at the top and looks raised.
    g.setColorAt(0, QColor(12, 13, 17));
    g.setColorAt(1, QColor(48, 53, 64));
  }
  p.fillPath(path, g);
  p.end();
  return Cut(art);
}

// The compact frame's shape inside its 1000 x 600 picture: the player screen (4, 22, 480 x 360)
// and the bar (4, 384, 480 x 35) with a margin of 4, the title buttons at x 427 to 482.
constexpr int kCompactWidth = 488, kCompactHeight = 423;

// A main window skin: rounded, a title band with the brand, a content well. The compact one keeps
// only the compact frame; everything of the normal frame around it is the key colour.
QImage Window(int w, int h, bool compact) {
  // The compact skin still gets the full w x h canvas; only the shape drawn on it is smaller. With
  // 1000 x 600 given, everything right of 488 and below 423 stays transparent and turns into key.
  QImage art = Canvas(w, h);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const int sw = compact ? kCompactWidth : w, sh = compact ? kCompactHeight : h;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0.5, 0.5, sw - 1, sh - 1), 14, 14);
  QLinearGradient g(0, 0, 0, sh);
  g.setColorAt(0, kBodyTop);
  g.setColorAt(1, kBodyBottom);
  p.fillPath(shape, g);
  p.save();
  // The title band and its strip are filled across the full width w even in the compact skin, and
  // this clip trims them to the smaller frame.
  p.setClipPath(shape);
  QLinearGradient tg(0, 0, 0, 40);
  tg.setColorAt(0, kTitleTop);
  tg.setColorAt(1, kTitleBottom);
  p.fillRect(QRectF(0, 0, w, compact ? 22 : 40), tg);
  p.fillRect(QRectF(0, compact ? 22 : 40, w, 2), kAccent);
  // These wells have the sizes of the page pictures made in main, 991 x 429 and 480 x 360. Change
  // them together, or a page will no longer fill its well.
  QRectF well = compact ? QRectF(4, 22, 480, 360) : QRectF(4, 125, 991, 429);
  QPainterPath wp;
  // The well is one pixel larger on each side than the page it holds, which leaves a thin dark
  // rim. It is painted after the title strip, so it covers the strip wherever the two overlap, as
  // in the compact frame.
  wp.addRoundedRect(well.adjusted(-1, -1, 1, 1), 6, 6);
  p.fillPath(wp, QColor(10, 11, 14));
  p.restore();
  p.setPen(QPen(kBorder, 1));
  p.drawPath(shape);
  Brand(p, 14, compact ? 3 : 12);
  p.end();
  return Cut(art);
}

// A tab or title-row button of the frame: a rounded plate with its label near the top; the
// checked (pressed) state is lit in the accent colour.
QImage Tab(int w, int h, const QString& label, State s) {
  QImage art = Canvas(w, h);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Unlike Button, a pressed tab gets brighter instead of darker, and its label does not move.
  QColor top = s == State::Pressed ? kAccent : s == State::Hover ? QColor(70, 78, 96) : QColor(52, 58, 72);
  QColor bottom = s == State::Pressed ? kAccentDark : s == State::Hover ? QColor(50, 56, 69) : QColor(34, 38, 48);
  Panel(p, QRectF(0, 0, w, h), 8, top, bottom, QColor(20, 22, 28));
  p.setFont(Face(13, QFont::DemiBold));
  p.setPen(kText);
  // The label is centred in the whole plate, both ways, so on a tab 99 pixels high it stands at
  // mid height.
  p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, label);
  p.end();
  return Cut(art);
}

// The info page: the player screen's area less its top strip, with a light band under the picture
// where the dark title sits; the unavailable face carries a red band with its title instead.
QImage InfoPage(int w, int h, bool unavailable) {
  // The bands below have fixed heights on the page, so h can't change alone. The light one ends at
  // 350 + 37 = 387, exactly the height passed in main.
  QImage art = Canvas(w, h);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  Panel(p, QRectF(0, 0, w, h), 6, QColor(27, 30, 38), QColor(17, 19, 24), QColor(48, 54, 68));
  if (unavailable) {
    // This band is centred on the width given: for 990 it starts at 335 and ends at 655.
    Panel(p, QRectF(w / 2.0 - 160, 250, 320, 110), 10, QColor(120, 30, 36), QColor(80, 18, 24), QColor(170, 60, 66));
    // The face's title is part of the picture; the label below it carries the station's name.
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(Face(20, QFont::Bold));
    p.setPen(QColor(255, 214, 214));
    // The title takes only y 258 to 294 of a band that runs from 250 to 360, which leaves the
    // lower part free for the label.
    p.drawText(QRectF(w / 2.0 - 160, 258, 320, 36), Qt::AlignCenter, "Channel Unavailable");
  } else {
    Panel(p, QRectF(300, 350, 401, 37), 8, QColor(214, 220, 230), QColor(176, 184, 198), QColor(120, 128, 146));
  }
  p.end();
  return Cut(art);
}

// The loading picture: a bar of w x h over which a bright block runs from left to right, one GIF89a
// image a step, looping for ever. The image data are written as literal LZW codes of 3 bits with
// a clear code after every two, so no code ever grows wider.
QByteArray LoadingGif(int w, int h, int frames) {
  QByteArray gif("GIF89a");
  // GIF stores its 16-bit numbers low byte first: 208 is written as D0 00.
  auto le16 = [&gif](int v) {
    gif.append(char(v & 0xFF));
    gif.append(char((v >> 8) & 0xFF));
  };
  le16(w);
  le16(h);
  // The top bit announces the table and the low three bits hold its size as a power: 1 means 2 to
  // the power 1 + 1, so 4 entries. The palette must keep that length, or the bytes after it would
  // be read as colours.
  gif.append(char(0x80 | 0x10 | 0x01));  // a global table of 4 colours
  gif.append('\0');
  gif.append('\0');
  const QColor palette[] = {QColor(17, 19, 24), QColor(40, 46, 60), QColor(28, 96, 196), QColor(120, 190, 255)};
  for (const QColor& c : palette) {
    gif.append(char(c.red()));
    gif.append(char(c.green()));
    gif.append(char(c.blue()));
  }
  // The length is given because the text contains zero bytes, at which a plain append would stop:
  // 3 + 11 + 5 = 19. The loop count in it is 0, which viewers take as endless.
  gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  const int block = w / 5;
  for (int f = 0; f < frames; ++f) {
    gif.append("\x21\xF9\x04\x04", 4);  // graphic control: keep the image, 8 hundredths
    le16(8);
    gif.append('\0');
    gif.append('\0');
    gif.append(',');
    le16(0);
    le16(0);
    le16(w);
    le16(h);
    gif.append('\0');
    // A minimum size of 2 bits fixes the codes used below: 0 to 3 are colours, 4 is clear, 5 is
    // end, and codes start out 3 bits wide.
    gif.append(char(2));  // minimum code size
    // The block starts just outside the left edge and travels w + block in all. For w 208, block
    // 41 and 12 frames, left is -41, then 83 at frame 6 and 187 at frame 11; a further step would
    // put it just outside the right edge, which looks like frame 0, so the loop closes smoothly.
    const int left = (w + block) * f / frames - block;
    QByteArray codes;
    unsigned bits = 0;
    int count = 0;
    // Packs the codes from the lowest bit up, as GIF wants them, and gives out whole bytes. Clear
    // 4 followed by colours 1 and 1 makes 4 + 8 + 64 = 76, one byte 4C, with one bit left waiting
    // in bits.
    auto put = [&](unsigned code) {
      bits |= code << count;
      count += 3;
      while (count >= 8) {
        codes.append(char(bits & 0xFF));
        bits >>= 8;
        count -= 8;
      }
    };
    int run = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // After a clear the first code adds nothing to the decoder's table and the second adds
        // entry 6. Clearing again after two pixels keeps the table below 8 entries, the point
        // where codes would grow to 4 bits and put would no longer match the reader.
        if (run == 0) put(4);
        unsigned colour = 1;
        // The first and last rows take the darkest colour as a border. Within the block the outer
        // three columns on each side take colour 2 and the rest colour 3, so a block of 41 has 35
        // bright columns.
        if (y == 0 || y == h - 1) colour = 0;
        else if (x >= left && x < left + block) colour = (x - left < 3 || left + block - x <= 3) ? 2 : 3;
        put(colour);
        // The count runs on from row to row, since the pixels form one stream; it must not start
        // again at each line.
        run = (run + 1) % 2;
      }
    }
    put(5);
    // The last code seldom ends on a byte boundary, and without this its remaining bits would be
    // lost. The unused high bits are zero.
    if (count > 0) codes.append(char(bits & 0xFF));
    // GIF splits image data into pieces of up to 255 bytes, each after its length. A 208 x 13
    // frame has 2704 pixels, 1352 clears and one end code, 4057 codes of 3 bits or 1522 bytes:
    // five pieces of 255 and one of 247.
    for (int i = 0; i < codes.size(); i += 255) {
      const QByteArray part = codes.mid(i, 255);
      gif.append(char(part.size()));
      gif.append(part);
    }
    // A piece of length zero closes the frame's data; without it a reader would take the next
    // frame's header for more pixels.
    gif.append('\0');
  }
  gif.append(';');
  return gif;
}

// One row of the table in main. The drawing is kept as a function, so a picture is made only when
// the loop reaches its row and is released before the next one.
struct Picture {
  int id;
  const char* file;
  std::function<QImage()> draw;
};

// A white play mark on a blue rounded square, with a transparent corner.
QImage ProgramIcon(int size) {
  // The icon keeps real alpha and does not go through Cut, so its edges stay soft and its corners
  // are transparent, not magenta.
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The shape is laid out on a grid of 32 units and scaled to the size asked for. At 48 a unit is
  // 1.5 pixels, and the square runs from 1.5 to 46.5.
  const qreal u = size / 32.0;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1f, 0x5f, 0xbf));
  p.drawRoundedRect(QRectF(1 * u, 1 * u, 30 * u, 30 * u), 7 * u, 7 * u);
  p.setBrush(Qt::white);
  const QPointF play[] = {{12 * u, 8 * u}, {25 * u, 16 * u}, {12 * u, 24 * u}};
  p.drawPolygon(play, 3);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  // Must be set before the application object is made, as that is when Qt chooses its platform. It
  // lets the tool run on a machine without a display, and replaces any value already in the
  // environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt needs this object before fonts and text can be used, so it has to exist before the first
  // picture is drawn.
  QGuiApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  // Creates missing parent folders too, and an existing folder is fine. The result is not looked
  // at here; if the folder could not be made, opening skins.txt fails below.
  QDir().mkpath(out);
  const Picture pictures[] = {
      {504, "msgbox_small.bmp", [] { return MessageBox(350, 180, 350, 137, QRectF(17, 63, 30, 30)); }},
      // Also the about box's skin, whose close button sits at (400, 6): the title spans the width.
      {512, "msgbox_large.bmp", [] { return MessageBox(430, 235, 430, 181, QRectF(12, 47, 28, 28)); }},
      {508, "button_ok.bmp", [] { return Button(80, 27, "OK", State::Normal, true); }},
      {503, "button_ok_hover.bmp", [] { return Button(80, 27, "OK", State::Hover, true); }},
      {509, "button_ok_down.bmp", [] { return Button(80, 27, "OK", State::Pressed, true); }},
      {505, "button_close.bmp", [] { return Button(80, 27, "Close", State::Normal, false); }},
      {507, "button_close_hover.bmp", [] { return Button(80, 27, "Close", State::Hover, false); }},
      {506, "button_close_down.bmp", [] { return Button(80, 27, "Close", State::Pressed, false); }},
      {375, "title_close.bmp", [] { return TitleButton(Glyph::Close, State::Normal); }},
      {377, "title_close_hover.bmp", [] { return TitleButton(Glyph::Close, State::Hover); }},
      {376, "title_close_down.bmp", [] { return TitleButton(Glyph::Close, State::Pressed); }},
      {378, "title_minimise.bmp", [] { return TitleButton(Glyph::Minimise, State::Normal); }},
      {380, "title_minimise_hover.bmp", [] { return TitleButton(Glyph::Minimise, State::Hover); }},
      {379, "title_minimise_down.bmp", [] { return TitleButton(Glyph::Minimise, State::Pressed); }},
      {696, "title_menu.bmp", [] { return TitleButton(Glyph::Menu, State::Normal); }},
      {698, "title_menu_hover.bmp", [] { return TitleButton(Glyph::Menu, State::Hover); }},
      {697, "title_menu_down.bmp", [] { return TitleButton(Glyph::Menu, State::Pressed); }},
      {302, "check_off.bmp", [] { return CheckBox(false); }},
      {303, "check_on.bmp", [] { return CheckBox(true); }},
      {482, "slider_thumb.bmp", [] { return Thumb(); }},
      {713, "slider_channel.bmp", [] { return Channel(80, 27, false, Page(991, 35)); }},
      {483, "slider_channel_filled.bmp", [] { return Channel(80, 27, true, Page(991, 35)); }},
      {174, "frame_normal.bmp", [] { return Window(1000, 600, false); }},
      {173, "frame_compact.bmp", [] { return Window(1000, 600, true); }},
      {194, "page.bmp", [] { return Page(991, 429); }},
      {402, "page_host.bmp", [] { return Page(991, 429); }},
      {704, "page_compact.bmp", [] { return Page(480, 360); }},
      {156, "tab_player.bmp", [] { return Tab(122, 99, "Player", State::Normal); }},
      {446, "tab_player_hover.bmp", [] { return Tab(122, 99, "Player", State::Hover); }},
      {443, "tab_player_down.bmp", [] { return Tab(122, 99, "Player", State::Pressed); }},
      {699, "tab_home.bmp", [] { return Tab(122, 99, "Home", State::Normal); }},
      {701, "tab_home_hover.bmp", [] { return Tab(122, 99, "Home", State::Hover); }},
      {700, "tab_home_down.bmp", [] { return Tab(122, 99, "Home", State::Pressed); }},
      {153, "tab_station.bmp", [] { return Tab(122, 99, "Station", State::Normal); }},
      {445, "tab_station_hover.bmp", [] { return Tab(122, 99, "Station", State::Hover); }},
      {444, "tab_station_down.bmp", [] { return Tab(122, 99, "Station", State::Pressed); }},
      {618, "tab_game.bmp", [] { return Tab(122, 99, "Game", State::Normal); }},
      {617, "tab_game_hover.bmp", [] { return Tab(122, 99, "Game", State::Hover); }},
      {619, "tab_game_down.bmp", [] { return Tab(122, 99, "Game", State::Pressed); }},
      {561, "title_radio.bmp", [] { return Tab(122, 99, "Sonavelle", State::Normal); }},
      {563, "title_radio_hover.bmp", [] { return Tab(122, 99, "Sonavelle", State::Hover); }},
      {562, "title_radio_down.bmp", [] { return Tab(122, 99, "Sonavelle", State::Pressed); }},
      {667, "title_promotion.bmp", [] { return Tab(122, 99, "Boost PC", State::Normal); }},
      {669, "title_promotion_hover.bmp", [] { return Tab(122, 99, "Boost PC", State::Hover); }},
      {668, "title_promotion_down.bmp", [] { return Tab(122, 99, "Boost PC", State::Pressed); }},
      {689, "title_help.bmp", [] { return Tab(122, 99, "Help", State::Normal); }},
      {688, "title_help_hover.bmp", [] { return Tab(122, 99, "Help", State::Hover); }},
      // The channel editor: its window (the compact form shows the top 237 rows over the divider
      // strip, which closes it at the bottom), and the buttons that switch the forms.
      {519, "detail_skin.bmp", [] {
         // This skin has a flat title band, not a gradient, and its shape spans the full 494 x 532
         // picture, less the half-pixel inset for the border.
         QImage art = Canvas(494, 532);
         QPainter p(&art);
         p.setRenderHint(QPainter::Antialiasing);
         QPainterPath shape;
         shape.addRoundedRect(QRectF(0.5, 0.5, 493, 531), 11, 11);
         QLinearGradient g(0, 0, 0, 532);
         g.setColorAt(0, kBodyTop);
         g.setColorAt(1, kBodyBottom);
         p.fillPath(shape, g);
         p.save();
         p.setClipPath(shape);
         p.fillRect(QRectF(0, 0, 494, 26), kTitleTop);
         p.fillRect(QRectF(0, 26, 494, 2), kAccent);
         // As in the other windows, the clip is dropped before the border is stroked so the line
         // keeps its full width.
         p.restore();
         p.setPen(QPen(kBorder, 1));
         p.drawPath(shape);
         Brand(p, 10, 5);
         p.end();
         return Cut(art);
       }},
      {520, "detail_divider.bmp", [] {
         QImage art = Canvas(494, 5);
         QPainter p(&art);
         p.setRenderHint(QPainter::Antialiasing);
         // Equal top and bottom colours turn the gradient into a flat fill.
         Panel(p, QRectF(0, 0, 494, 5), 2.5, kBodyBottom, kBodyBottom, kBorder);
         p.end();
         return Cut(art);
       }},
      {481, "detail_max.bmp", [] { return Button(34, 20, "+", State::Normal, false); }},
      {479, "detail_mini.bmp", [] { return Button(34, 20, "-", State::Normal, false); }},
      {683, "info_page.bmp", [] { return InfoPage(990, 387, false); }},
      {712, "info_page_unavailable.bmp", [] { return InfoPage(990, 387, true); }},
      {214, "control_bar.bmp", [] { return Page(991, 35); }},
      {590, "control_add.bmp", [] { return Button(40, 27, "Add", State::Normal, false); }},
      {589, "control_add_hover.bmp", [] { return Button(40, 27, "Add", State::Hover, false); }},
      {592, "control_add_down.bmp", [] { return Button(40, 27, "Add", State::Pressed, false); }},
      {591, "control_add_off.bmp", [] { return Button(40, 27, "Add", State::Pressed, false); }},
      {532, "control_favourites.bmp", [] { return Button(40, 27, "Fav", State::Normal, false); }},
      {531, "control_favourites_hover.bmp", [] { return Button(40, 27, "Fav", State::Hover, false); }},
      {534, "control_favourites_down.bmp", [] { return Button(40, 27, "Fav", State::Pressed, false); }},
      {533, "control_favourites_off.bmp", [] { return Button(40, 27, "Fav", State::Pressed, false); }},
      {540, "control_display.bmp", [] { return Button(40, 27, "View", State::Normal, false); }},
      {539, "control_display_hover.bmp", [] { return Button(40, 27, "View", State::Hover, false); }},
      {542, "control_display_down.bmp", [] { return Button(40, 27, "View", State::Pressed, false); }},
      {541, "control_display_off.bmp", [] { return Button(40, 27, "View", State::Pressed, false); }},
      {234, "control_play.bmp", [] { return Button(40, 27, "Play", State::Normal, true); }},
      {424, "control_play_hover.bmp", [] { return Button(40, 27, "Play", State::Hover, true); }},
      {715, "control_play_down.bmp", [] { return Button(40, 27, "Play", State::Pressed, true); }},
      {521, "control_play_off.bmp", [] { return Button(40, 27, "Play", State::Pressed, false); }},
      {232, "control_stop.bmp", [] { return Button(40, 27, "Stop", State::Normal, true); }},
      {419, "control_stop_hover.bmp", [] { return Button(40, 27, "Stop", State::Hover, true); }},
      {429, "control_stop_down.bmp", [] { return Button(40, 27, "Stop", State::Pressed, true); }},
      {523, "control_stop_off.bmp", [] { return Button(40, 27, "Stop", State::Pressed, false); }},
      {459, "control_mute.bmp", [] { return Button(40, 27, "Vol", State::Normal, false); }},
      {473, "control_mute_hover.bmp", [] { return Button(40, 27, "Vol", State::Hover, false); }},
      {475, "control_mute_down.bmp", [] { return Button(40, 27, "Vol", State::Pressed, false); }},
      {460, "control_unmute.bmp", [] { return Button(40, 27, "Mute", State::Normal, true); }},
      {477, "control_unmute_hover.bmp", [] { return Button(40, 27, "Mute", State::Hover, true); }},
      {476, "control_unmute_down.bmp", [] { return Button(40, 27, "Mute", State::Pressed, true); }},
      {640, "control_search.bmp", [] { return Button(40, 27, "Find", State::Normal, false); }},
      {639, "control_search_hover.bmp", [] { return Button(40, 27, "Find", State::Hover, false); }},
      {641, "control_search_down.bmp", [] { return Button(40, 27, "Find", State::Pressed, false); }},
      {623, "control_update.bmp", [] { return Button(40, 27, "Upd", State::Normal, false); }},
      {625, "control_update_hover.bmp", [] { return Button(40, 27, "Upd", State::Hover, false); }},
      {624, "control_update_down.bmp", [] { return Button(40, 27, "Upd", State::Pressed, false); }},
      {526, "control_on_top.bmp", [] { return Button(40, 27, "Top", State::Normal, false); }},
      {528, "control_on_top_hover.bmp", [] { return Button(40, 27, "Top", State::Hover, false); }},
      {527, "control_on_top_down.bmp", [] { return Button(40, 27, "Top", State::Pressed, false); }},
      {643, "control_on_top_set.bmp", [] { return Button(40, 27, "Top", State::Normal, true); }},
      {705, "control_on_top_set_hover.bmp", [] { return Button(40, 27, "Top", State::Hover, true); }},
      {407, "control_logo.bmp", [] { return Tab(120, 27, "Quovantero", State::Normal); }},
      {408, "control_logo_hover.bmp", [] { return Tab(120, 27, "Quovantero", State::Hover); }},
      {695, "control_logo_down.bmp", [] { return Tab(120, 27, "Quovantero", State::Pressed); }},
      {686, "search_area.bmp", [] { return Page(369, 31); }},
      {373, "search_go.bmp", [] { return Button(53, 19, "Go", State::Normal, true); }},
      {371, "search_go_hover.bmp", [] { return Button(53, 19, "Go", State::Hover, true); }},
      {372, "search_go_down.bmp", [] { return Button(53, 19, "Go", State::Pressed, true); }},
      {687, "search_picture.bmp", [] { return OnPage(Button(404, 33, "Search Result", State::Normal, true)); }},
      {636, "genre_button.bmp", [] { return Button(200, 40, "Genres", State::Normal, true); }},
      {685, "genre_button_hover.bmp", [] { return Button(200, 40, "Genres", State::Hover, true); }},
      {684, "genre_button_down.bmp", [] { return Button(200, 40, "Genres", State::Pressed, true); }},
      {682, "genre_selector.bmp", [] { return Page(991, 210); }},
      {690, "hint_bubble.bmp", [] { return Button(256, 48, "Choose a genre here", State::Normal, true); }},
      {678, "game_header.bmp", [] { return OnPage(Button(404, 33, "Games", State::Normal, false)); }},
      {679, "genre_pic_general.bmp", [] { return OnPage(Button(404, 33, "General", State::Normal, false)); }},
      {680, "genre_pic_news.bmp", [] { return OnPage(Button(404, 33, "News", State::Normal, false)); }},
      {670, "genre_pic_sports.bmp", [] { return OnPage(Button(404, 33, "Sports", State::Normal, false)); }},
      {674, "genre_pic_classic.bmp", [] { return OnPage(Button(404, 33, "Classic", State::Normal, false)); }},
      {672, "genre_pic_religion.bmp", [] { return OnPage(Button(404, 33, "Religion", State::Normal, false)); }},
      {677, "genre_pic_entertainment.bmp", [] { return OnPage(Button(404, 33, "Entertainment", State::Normal, false)); }},
      {681, "genre_pic_shopping.bmp", [] { return OnPage(Button(404, 33, "Shopping", State::Normal, false)); }},
      {676, "genre_pic_educational.bmp", [] { return OnPage(Button(404, 33, "Educational", State::Normal, false)); }},
      {671, "genre_pic_politics.bmp", [] { return OnPage(Button(404, 33, "Politics", State::Normal, false)); }},
      {673, "genre_pic_cartoons.bmp", [] { return OnPage(Button(404, 33, "Cartoons", State::Normal, false)); }},
      {653, "genre_general.bmp", [] { return Button(130, 80, "General", State::Normal, false); }},
      {654, "genre_general_hover.bmp", [] { return Button(130, 80, "General", State::Hover, false); }},
      {655, "genre_news.bmp", [] { return Button(130, 80, "News", State::Normal, false); }},
      {656, "genre_news_hover.bmp", [] { return Button(130, 80, "News", State::Hover, false); }},
      {663, "genre_sports.bmp", [] { return Button(130, 80, "Sports", State::Normal, false); }},
      {644, "genre_sports_hover.bmp", [] { return Button(130, 80, "Sports", State::Hover, false); }},
      {647, "genre_classic.bmp", [] { return Button(130, 80, "Classic", State::Normal, false); }},
      {648, "genre_classic_hover.bmp", [] { return Button(130, 80, "Classic", State::Hover, false); }},
      {665, "genre_religion.bmp", [] { return Button(130, 80, "Religion", State::Normal, false); }},
      {659, "genre_religion_hover.bmp", [] { return Button(130, 80, "Religion", State::Hover, false); }},
      {651, "genre_entertainment.bmp", [] { return Button(130, 80, "Entertainment", State::Normal, false); }},
      {652, "genre_entertainment_hover.bmp", [] { return Button(130, 80, "Entertainment", State::Hover, false); }},
      {661, "genre_shopping.bmp", [] { return Button(130, 80, "Shopping", State::Normal, false); }},
      {662, "genre_shopping_hover.bmp", [] { return Button(130, 80, "Shopping", State::Hover, false); }},
      {649, "genre_educational.bmp", [] { return Button(130, 80, "Educational", State::Normal, false); }},
      {650, "genre_educational_hover.bmp", [] { return Button(130, 80, "Educational", State::Hover, false); }},
      {666, "genre_politics.bmp", [] { return Button(130, 80, "Politics", State::Normal, false); }},
      {657, "genre_politics_hover.bmp", [] { return Button(130, 80, "Politics", State::Hover, false); }},
      {645, "genre_cartoons.bmp", [] { return Button(130, 80, "Cartoons", State::Normal, false); }},
      {646, "genre_cartoons_hover.bmp", [] { return Button(130, 80, "Cartoons", State::Hover, false); }},
      {569, "pager_first.bmp", [] { return Button(28, 20, "|<", State::Normal, false); }},
      {575, "pager_first_hover.bmp", [] { return Button(28, 20, "|<", State::Hover, false); }},
      {573, "pager_first_down.bmp", [] { return Button(28, 20, "|<", State::Pressed, false); }},
      {574, "pager_first_off.bmp", [] { return Button(28, 20, "|<", State::Normal, false); }},
      {568, "pager_previous.bmp", [] { return Button(28, 20, "<", State::Normal, false); }},
      {572, "pager_previous_hover.bmp", [] { return Button(28, 20, "<", State::Hover, false); }},
      {582, "pager_previous_down.bmp", [] { return Button(28, 20, "<", State::Pressed, false); }},
      {583, "pager_previous_off.bmp", [] { return Button(28, 20, "<", State::Normal, false); }},
      {571, "pager_next.bmp", [] { return Button(28, 20, ">", State::Normal, false); }},
      {581, "pager_next_hover.bmp", [] { return Button(28, 20, ">", State::Hover, false); }},
      {579, "pager_next_down.bmp", [] { return Button(28, 20, ">", State::Pressed, false); }},
      {580, "pager_next_off.bmp", [] { return Button(28, 20, ">", State::Normal, false); }},
      {570, "pager_last.bmp", [] { return Button(28, 20, ">|", State::Normal, false); }},
      {578, "pager_last_hover.bmp", [] { return Button(28, 20, ">|", State::Hover, false); }},
      {576, "pager_last_down.bmp", [] { return Button(28, 20, ">|", State::Pressed, false); }},
      {577, "pager_last_off.bmp", [] { return Button(28, 20, ">|", State::Normal, false); }},
      {584, "pager_goto.bmp", [] { return Button(28, 20, "Go", State::Normal, false); }},
      {587, "pager_goto_hover.bmp", [] { return Button(28, 20, "Go", State::Hover, false); }},
      {585, "pager_goto_down.bmp", [] { return Button(28, 20, "Go", State::Pressed, false); }},
      {586, "pager_goto_off.bmp", [] { return Button(28, 20, "Go", State::Normal, false); }},
      {236, "message_page.bmp", [] { return MessageBox(250, 160, 250, 160, QRectF()); }},
  };
  // An earlier list is emptied at once, so after a failed run skins.txt does not describe the full
  // set. The exit status tells the caller whether it can be used.
  QFile manifest(out + "/skins.txt");
  if (!manifest.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  // The stream buffers its text. It is declared after the file and is therefore destroyed first,
  // which writes out the rest while the file is still open.
  QTextStream list(&manifest);
  for (const Picture& pic : pictures) {
    // Cut returns 32-bit pixels with an unused fourth byte; RGB888 drops it for the 24-bit file.
    QImage img = pic.draw().convertToFormat(QImage::Format_RGB888);
    const QString path = out + "/" + pic.file;
    // The first failure stops the run. Pictures already written stay in the folder.
    if (!img.save(path, "BMP")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    // The line is added only once the picture is saved, and the size comes from the image itself,
    // so the list can't disagree with what was drawn.
    list << pic.id << ' ' << pic.file << ' ' << img.width() << ' ' << img.height() << '\n';
  }
  // The info page's loading picture (resource type "GIF").
  QFile gif(out + "/loading.gif");
  // The write is tried only if the file opened, and a negative result means it failed. Twelve
  // steps of 8 hundredths make one pass of the block last 0.96 seconds.
  if (!gif.open(QIODevice::WriteOnly | QIODevice::Truncate) || gif.write(LoadingGif(208, 13, 12)) < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(gif.fileName()));
    return 1;
  }
  gif.close();
  // The program's icon: window, taskbar and tray.
  const QString icon = out + "/quovantero.ico";
  // The format is named outright, and save returns false when Qt has no writer for it, so a Qt
  // installed without its ICO plugin ends here.
  if (!ProgramIcon(48).save(icon, "ICO")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(icon));
    return 1;
  }
  // Status 0 means every file was written; 1 is a file that could not be opened or written, 2 a
  // missing argument.
  return 0;
}
