// Draws the example originality-check result that the usage page shows and writes it as a
// baseline JFIF 1.01 JPEG of 96 x 96 dpi. The quality is chosen so that the file lands near
// the size the window was laid out for.
//
//   usage-picture-generator OUTPUT.jpg
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// The picture's size in pixels; the title bar, ring, arrows and table are all placed by absolute
// coordinates inside it.
constexpr int kWidth = 700;
constexpr int kHeight = 594;
// main keeps the JPEG quality whose encoded size is nearest this byte count.
constexpr long kTargetBytes = 119018;
// The table's top is derived from this: 326 - 28 - 2 * 27 = 244, so the header and exactly two
// rows end on this edge.
constexpr int kShownRows = 326;  // what the usage page's picture box shows of it

// One table line. The sentence is UTF-8 text, converted with QString::fromUtf8 when drawn, and a
// similarity of 10 or more is drawn in red.
struct Row {
    const char* sentence;
    double similarity;  // percent
};

// Eleven rows, matching the sentence count drawn in the title bar. Only the 12.4 row reaches the
// 10 percent mark.
constexpr Row kRows[] = {
    {"搜索引擎更看重内容能否真正解决用户的问题，而不是关键词堆砌。", 3.1},
    {"一篇好的原创文章，应当围绕一个主题展开，层次分明、逻辑清楚。", 0.0},
    {"网站上线初期，稳定地更新高质量内容是获得收录的关键。", 12.4},
    {"标题要简洁明了，准确概括正文，同时自然地包含核心关键词。", 5.6},
    {"内链结构合理，可以帮助蜘蛛更快地发现和抓取新页面。", 0.0},
    {"图片应添加替代文字，既方便读者，也便于搜索引擎理解。", 8.9},
    {"外部链接贵在质量而不在数量，相关性高的链接更有价值。", 2.3},
    {"页面打开速度直接影响用户体验，也会影响网站的排名表现。", 0.0},
    {"定期分析流量数据，找出用户真正关心的话题并持续产出。", 4.7},
    {"避免大段复制他人内容，重复内容很难获得理想的排名。", 0.0},
    {"移动端适配已成为标配，页面在手机上同样要清晰易读。", 1.8},
};

// Sized in pixels rather than points, so text keeps the same size in the image whatever dpi the
// offscreen platform reports.
QFont PixelFont(int pixels, int weight = QFont::Normal) {
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// Draws a 5-pixel round-capped shaft and a filled triangular head whose point is at `to`. save and
// restore give the caller back its pen, brush and hints.
void DrawArrow(QPainter& painter, QPointF from, QPointF to, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QLineF shaft(from, to);
    QLineF head(to, from);
    // The head line runs back from the tip toward `from`. At length 22 and turned 28 degrees each
    // way, its end points are the triangle's two back corners.
    head.setLength(22);
    QLineF left = head;
    left.setAngle(head.angle() + 28);
    QLineF right = head;
    right.setAngle(head.angle() - 28);
    QLineF body(from, to);
    // The shaft stops 10 pixels short of the tip, so the pen's round cap stays inside the filled
    // head and does not show past its point.
    body.setLength(body.length() - 10);
    painter.drawLine(body);
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(left.p2());
    tip.lineTo(right.p2());
    tip.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(tip);
    painter.restore();
}

QImage DrawPicture() {
    // RGB888 stores three bytes per pixel in R, G, B order, which is the layout EncodeBaselineJpeg
    // hands to libjpeg row by row.
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A light paper background with a faint grain, as a screenshot of a web page would have.
    QLinearGradient paper(0, 0, 0, kHeight);
    paper.setColorAt(0, QColor(250, 251, 253));
    paper.setColorAt(1, QColor(238, 242, 247));
    painter.fillRect(image.rect(), paper);
    // A fixed seed gives the same grain on every run, so the encoded sizes and the chosen quality
    // repeat from run to run.
    QRandomGenerator grain(20240501);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // About one pixel in seven is changed. Each changed pixel gets one shift from -4 to +4
            // on all three channels, clamped to 0..255.
            if (grain.bounded(7) != 0) continue;
            QColor c = image.pixelColor(x, y);
            const int d = static_cast<int>(grain.bounded(9)) - 4;
            image.setPixelColor(x, y, QColor(qBound(0, c.red() + d, 255), qBound(0, c.green() + d, 255),
                                             qBound(0, c.blue() + d, 255)));
        }
    }

    // Title bar.
    QLinearGradient bar(0, 0, 0, 44);
    bar.setColorAt(0, QColor(41, 128, 215));
    bar.setColorAt(1, QColor(23, 92, 170));
    painter.fillRect(QRect(0, 0, kWidth, 44), bar);
    painter.setPen(Qt::white);
    painter.setFont(PixelFont(20, QFont::Bold));
    painter.drawText(QRect(16, 0, kWidth - 32, 44), Qt::AlignVCenter | Qt::AlignLeft, "原创度检测结果");
    painter.setFont(PixelFont(13));
    painter.drawText(QRect(16, 0, kWidth - 32, 44), Qt::AlignVCenter | Qt::AlignRight,
                     "检测字数：1286    检测句数：11");

    // The score: a ring with the figure inside.
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(40, 66, 150, 150);
    painter.setPen(QPen(QColor(220, 226, 234), 14));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor(46, 174, 82), 14, Qt::SolidLine, Qt::FlatCap));
    // Qt measures arcs in sixteenths of a degree from three o'clock. 90 * 16 starts at the top,
    // and the negative span runs clockwise: 360 * 16 * 0.968 = 5575.68, truncated to 5575.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(360 * 16 * 0.968));
    painter.setPen(QColor(46, 174, 82));
    painter.setFont(PixelFont(34, QFont::Bold));
    // The figure is raised 14 pixels and the label lowered 40 within the same ring box, so the two
    // lines stack around the centre.
    painter.drawText(ring.adjusted(0, -14, 0, -14), Qt::AlignCenter, "96.8%");
    painter.setPen(QColor(90, 98, 110));
    painter.setFont(PixelFont(15));
    painter.drawText(ring.adjusted(0, 40, 0, 40), Qt::AlignCenter, "原创度");

    // Summary beside the score.
    const qreal summaryLeft = 372;
    painter.setPen(QColor(40, 44, 52));
    painter.setFont(PixelFont(18, QFont::Bold));
    painter.drawText(QPointF(summaryLeft, 96), "检测结论：高度原创");
    painter.setFont(PixelFont(14));
    painter.setPen(QColor(70, 76, 88));
    painter.drawText(QPointF(summaryLeft, 126), "全文相似度 3.2%，未发现整段重复内容。");
    painter.drawText(QPointF(summaryLeft, 150), "标红句子与网络已有内容相似度较高，");
    painter.drawText(QPointF(summaryLeft, 174), "可再次点击“开始生成”进行深度处理。");
    painter.setFont(PixelFont(13));
    painter.setPen(QColor(120, 126, 138));
    painter.drawText(QPointF(summaryLeft, 204), "相似度低于 15% 的句子可视为原创句子");

    // Arrows at the score.
    const QColor red(226, 52, 45);
    painter.setPen(red);
    painter.setFont(PixelFont(16, QFont::Bold));
    painter.drawText(QPointF(262, 92), "原创度评分");
    painter.drawText(QPointF(262, 232), "越高越好");
    // Each arrow starts beside its caption, and its head points at the ring.
    DrawArrow(painter, QPointF(300, 102), QPointF(202, 122), red);
    DrawArrow(painter, QPointF(296, 210), QPointF(194, 178), red);

    // The table of sentences. The window shows the picture's top kShownRows rows: the table
    // starts where whole rows of it end on that edge, on a row's own bottom line.
    const int header = 28, rowHeight = 27, rowsShown = 2;
    const int left = 16, top = kShownRows - header - rowsShown * rowHeight, right = kWidth - 16;
    const int colNumber = 50, colSimilarity = 130;
    // With antialiasing off, the row fills and one-pixel rules land on whole pixels and stay
    // sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(left, top, right - left, header), QColor(226, 234, 245));
    painter.setPen(QColor(40, 44, 52));
    painter.setFont(PixelFont(14, QFont::Bold));
    painter.drawText(QRect(left, top, colNumber, header), Qt::AlignCenter, "序号");
    painter.drawText(QRect(left + colNumber + 8, top, 400, header), Qt::AlignVCenter | Qt::AlignLeft, "句子");
    painter.drawText(QRect(right - colSimilarity, top, colSimilarity, header), Qt::AlignCenter, "相似度");
    int y = top + header;
    int index = 1;
    for (const Row& row : kRows) {
        if (index % 2 == 0) painter.fillRect(QRect(left, y, right - left, rowHeight), QColor(247, 249, 252));
        // At 10 percent or more, the sentence, its bar and its figure are red; otherwise the text
        // is dark and the bar green.
        const bool high = row.similarity >= 10.0;
        painter.setPen(QColor(70, 76, 88));
        painter.setFont(PixelFont(13));
        painter.drawText(QRect(left, y, colNumber, rowHeight), Qt::AlignCenter, QString::number(index));
        painter.setPen(high ? QColor(210, 40, 40) : QColor(40, 44, 52));
        // The sentence box is 668 - 50 - 130 - 16 = 472 pixels wide. It sits between the number
        // column (plus an 8-pixel gap) and the similarity column.
        painter.drawText(QRect(left + colNumber + 8, y, right - left - colNumber - colSimilarity - 16, rowHeight),
                         Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(row.sentence));
        // A small bar and the figure.
        const QRect track(right - colSimilarity + 10, y + 10, 56, 8);
        painter.fillRect(track, QColor(222, 226, 232));
        QRect fill = track;
        // The track's 56 pixels stand for 20 percent: 12.4 gives 56 * 12.4 / 20 = 34.72, truncated
        // to 34. A value of 0.0 still gets a 1-pixel sliver from std::max.
        fill.setWidth(std::max(1, static_cast<int>(track.width() * row.similarity / 20.0)));
        painter.fillRect(fill, high ? QColor(226, 52, 45) : QColor(46, 174, 82));
        painter.setPen(high ? QColor(210, 40, 40) : QColor(46, 140, 70));
        painter.drawText(QRect(right - 60, y, 56, rowHeight), Qt::AlignVCenter | Qt::AlignRight,
                         QString::number(row.similarity, 'f', 1) + "%");
        painter.setPen(QColor(220, 224, 230));
        // The rule sits on the row's last pixel line. With 11 rows the table ends at y = 244 + 28
        // + 297 = 569, inside the 594-pixel height.
        painter.drawLine(left, y + rowHeight - 1, right, y + rowHeight - 1);
        y += rowHeight;
        ++index;
    }
    painter.setPen(QColor(200, 206, 214));
    painter.drawRect(QRect(left, top, right - left - 1, y - top));
    // The painter has to end before the image is returned and encoded.
    painter.end();
    return image;
}

std::vector<unsigned char> EncodeBaselineJpeg(const QImage& image, int quality) {
    // Value-initialising zeroes both structs before libjpeg fills them. With the standard error
    // manager, a libjpeg error ends the process instead of returning.
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the buffer itself; after jpeg_finish_compress, buffer and size
    // describe the whole file.
    jpeg_mem_dest(&compress, &buffer, &size);
    compress.image_width = static_cast<JDIMENSION>(image.width());
    compress.image_height = static_cast<JDIMENSION>(image.height());
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the input fields must be set before it. The JFIF
    // and density fields set after it override its defaults.
    jpeg_set_defaults(&compress);
    // TRUE limits the quantisation values to 8 bits, so the file stays baseline at every quality
    // from 50 to 100.
    jpeg_set_quality(&compress, quality, TRUE);
    compress.write_JFIF_header = TRUE;
    compress.JFIF_major_version = 1;
    compress.JFIF_minor_version = 1;
    compress.density_unit = 1;  // dots per inch
    compress.X_density = 96;
    compress.Y_density = 96;
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height) {
        // constScanLine follows the image's line stride, so each row passed is 700 packed RGB
        // triples. The cast only drops const to fit libjpeg's row type.
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(compress.next_scanline)));
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    // The bytes are copied out so that libjpeg's malloc'd buffer can be released with free.
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    // Set before QApplication is created, so painting and fonts work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QImage image = DrawPicture();

    std::vector<unsigned char> best;
    int bestQuality = 0;
    // All 51 qualities are encoded, and the size nearest kTargetBytes wins. Because the comparison
    // is a strict <, a tie keeps the lower quality.
    for (int quality = 50; quality <= 100; ++quality) {
        std::vector<unsigned char> bytes = EncodeBaselineJpeg(image, quality);
        if (best.empty() || std::labs(static_cast<long>(bytes.size()) - kTargetBytes) <
                                std::labs(static_cast<long>(best.size()) - kTargetBytes)) {
            best = std::move(bytes);
            bestQuality = quality;
        }
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    // Short-circuiting treats a failed open, a short write and a failed close the same way: perror
    // on the output path, then exit status 1.
    if (!out || std::fwrite(best.data(), 1, best.size(), out) != best.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("quality %d, %zu bytes\n", bestQuality, best.size());
    return 0;
}
