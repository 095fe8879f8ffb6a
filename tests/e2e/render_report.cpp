// Renders a saved check-up report (the HTML page) to a PNG for the test artifacts,
// and checks that the page stands alone: it may load nothing from anywhere else.
// The page's inline SVG plots are drawn with QSvgRenderer and put in their places;
// the rest of the page is laid out by QTextDocument.
//   render_report REPORT.html OUT.png
// Exit 0: rendered; 1: the page refers to something outside it; 2: unusable input.

#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {

// Anything the page would fetch: a src or href that is not a fragment or inline
// data, a stylesheet import, a url() outside data:.
QStringList outsideReferences(const QString& html) {
    QStringList found;
    const QRegularExpression reference(
        R"re(((?:src|href)\s*=\s*["']?(?!#|data:)[^"'\s>]+)|(@import[^;]*)|(url\(\s*["']?(?!data:|#)[^)]*\)))re",
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = reference.globalMatch(html); it.hasNext();) found << it.next().captured(0);
    return found;
}

QImage renderSvg(const QString& svg) {
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid()) return {};
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Nothing is shown: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: render_report REPORT.html OUT.png\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "render_report: cannot read %s\n", argv[1]);
        return 2;
    }
    QString html = QString::fromUtf8(file.readAll());
    const QStringList outside = outsideReferences(html);
    if (!outside.isEmpty()) {
        std::fprintf(stderr, "render_report: the page refers outside itself: %s\n",
                     qPrintable(outside.join(", ")));
        return 1;
    }

    QTextDocument document;
    document.setTextWidth(900);
    const QRegularExpression svg(R"re(<svg\b.*?</svg>)re", QRegularExpression::DotMatchesEverythingOption);
    int plots = 0;
    for (auto match = svg.match(html); match.hasMatch(); match = svg.match(html, match.capturedStart())) {
        const QImage image = renderSvg(match.captured(0));
        if (image.isNull()) {
            std::fprintf(stderr, "render_report: plot %d is not valid SVG\n", plots + 1);
            return 2;
        }
        const QString name = QString("plot%1.png").arg(++plots);
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        html.replace(match.capturedStart(), match.capturedLength(), QString("<p><img src=\"%1\"></p>").arg(name));
    }
    if (plots == 0) {
        std::fputs("render_report: the page holds no plot\n", stderr);
        return 2;
    }
    document.setHtml(html);
    const QSizeF size = document.size();
    QImage page(size.toSize() + QSize(40, 40), QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.translate(20, 20);
    document.drawContents(&painter);
    painter.end();
    if (!page.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "render_report: cannot write %s\n", argv[2]);
        return 2;
    }
    std::printf("%d plots, %dx%d\n", plots, page.width(), page.height());
    return 0;
}
