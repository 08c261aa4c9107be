/*
 * Lists printers and runs one print job at a time through a QPrinter and the QPainter that draws
 * on it. Begin sets up the printer and starts the painter, AddPage draws one picture per sheet,
 * and End or Abort closes both. A non-null Printer marks an open job: AddPage and End refuse
 * without one, and Abort does nothing.
 */
#include "platform/qt/QtPrinting.h"

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "platform/qt/QtApplication.h"

namespace qtprint {
namespace {

// An empty size yields TPaper's defaults, 210 x 297 mm.
TPaper PaperOf(const QPageSize& size) {
  const QSizeF mm = size.size(QPageSize::Millimeter);
  if (mm.isEmpty()) return {};
  return {mm.width(), mm.height()};
}

TEdges EdgesOf(const QPrinterInfo& info) {
  QPrinter printer(info);
  // Margins turn with the sheet, so the orientation is fixed before they are read.
  printer.setPageOrientation(QPageLayout::Portrait);
  QPageLayout layout = printer.pageLayout();
  layout.setUnits(QPageLayout::Millimeter);
  const QMarginsF m = layout.minimumMargins();
  return {m.left(), m.top(), m.right(), m.bottom()};
}

}  // namespace

std::vector<TPrinterInfo> SystemPrinters() {
  EnsureQtApplication();
  std::vector<TPrinterInfo> result;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
    result.push_back(
        {info.printerName().toStdString(), info.isDefault(), PaperOf(info.defaultPageSize()), EdgesOf(info)});
  return result;
}

std::string DocumentsFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Qt may name a folder that was never created, hence the check on disk.
  return !folder.isEmpty() && QDir(folder).exists() ? folder.toStdString() : std::string();
}

// Painter is declared after Printer so that it is destroyed first, while its device still exists.
struct TJob::TImpl {
  std::unique_ptr<QPrinter> Printer;
  QPainter Painter;
  bool FirstPage = true;
};

TJob::TJob() : FImpl(std::make_unique<TImpl>()) {}

TJob::~TJob() { Abort(); }

bool TJob::Begin(const TJobSettings& settings, std::string& error) {
  EnsureQtApplication();
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (settings.Printer.empty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(settings.FileName));
  } else {
    printer->setPrinterName(QString::fromStdString(settings.Printer));
    if (!printer->isValid()) {
      error = "The printer \"" + settings.Printer + "\" is not available.";
      return false;
    }
  }
  printer->setResolution(settings.Dpi);
  // Puts the painter's origin at the sheet's corner instead of the printable area's, as AddPage's
  // x and y expect.
  printer->setFullPage(true);
  printer->setCopyCount(settings.Copies);
  printer->setDocName(QString::fromStdString(settings.Title));
  printer->setCreator(QStringLiteral("Tarvolin"));
  const QPageSize size(QSizeF(settings.Paper.Width, settings.Paper.Height), QPageSize::Millimeter, QString(),
                       QPageSize::FuzzyOrientationMatch);
  printer->setPageLayout(QPageLayout(size, settings.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(), QPageLayout::Millimeter));
  if (!FImpl->Painter.begin(printer.get())) {
    error = settings.Printer.empty() ? "The PDF file \"" + settings.FileName + "\" cannot be written."
                                     : "The printer \"" + settings.Printer + "\" cannot start the document.";
    return false;
  }
  // Stored only once painting has begun, so a failed start leaves no half-open job behind.
  FImpl->Printer = std::move(printer);
  FImpl->FirstPage = true;
  return true;
}

bool TJob::AddPage(const uint8_t* pixels, int width, int height, int stride, int x, int y, std::string& error) {
  if (!FImpl->Printer) {
    error = "No document has been started.";
    return false;
  }
  // Starting the painter already opened the first sheet; calling newPage for it too would leave a
  // blank one in front.
  if (!FImpl->FirstPage && !FImpl->Printer->newPage()) {
    error = "The print system refused a new page.";
    return false;
  }
  FImpl->FirstPage = false;
  const QImage page(pixels, width, height, stride, QImage::Format_BGR888);
  FImpl->Painter.drawImage(QPoint(x, y), page);
  return true;
}

bool TJob::End(std::string& error) {
  if (!FImpl->Printer) {
    error = "No document has been started.";
    return false;
  }
  const bool ended = FImpl->Painter.end();
  const bool failed = FImpl->Printer->printerState() == QPrinter::Error;
  // Released on failure as well, so the job is over either way and the destructor's Abort finds
  // nothing to do.
  FImpl->Printer.reset();
  if (!ended || failed) {
    error = "The print system could not finish the document.";
    return false;
  }
  return true;
}

void TJob::Abort() {
  if (!FImpl->Printer) return;
  // Must come before the painter ends, since ending it would complete the document normally.
  FImpl->Printer->abort();
  if (FImpl->Painter.isActive()) FImpl->Painter.end();
  FImpl->Printer.reset();
}

}  // namespace qtprint
