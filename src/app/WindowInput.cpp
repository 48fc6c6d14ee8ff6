#include "WindowInput.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

#include "FileNames.h"

namespace {

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

// The files a drag carries, or none when anything else is among them (a
// folder, a web address): a drag is taken whole or not at all.
QStringList DroppedFiles(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return {};
  QStringList files;
  for (const QUrl& url : mime->urls()) {
    const QString path = url.isLocalFile() ? LocalFileFromUrl(url) : QString();
    if (path.isEmpty() || QFileInfo(path).isDir()) return {};
    files.append(path);
  }
  return files;
}

}  // namespace

WindowInput::WindowInput(QWidget* window, std::function<bool()> steps, std::function<bool()> drops)
    : QObject(window), window_(window), steps_(std::move(steps)), drops_(std::move(drops)) {
  window->setAcceptDrops(true);
  window->installEventFilter(this);
}

bool WindowInput::eventFilter(QObject* watched, QEvent* event) {
  // Only the window's own events: while it is destroyed, its controls still
  // send events that must not reach for it.
  if (watched != window_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Close:
      emit closing();
      break;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) emit escaped();
      break;
    case QEvent::ContextMenu:
      emit menuRequested(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      wheel->accept();
      if (!steps_()) {
        wheelDelta_ = 0;
        return true;
      }
      // Fine-grained wheels send parts of a notch; a game per whole notch.
      wheelDelta_ += wheel->angleDelta().y();
      int games = 0;
      while (wheelDelta_ <= -kWheelNotch) {
        wheelDelta_ += kWheelNotch;
        ++games;
      }
      while (wheelDelta_ >= kWheelNotch) {
        wheelDelta_ -= kWheelNotch;
        --games;
      }
      if (games != 0) emit wheelSteps(games);
      return true;
    }
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      if (drops_() && !DroppedFiles(drag->mimeData()).isEmpty()) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drops_()) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList paths = DroppedFiles(drop->mimeData());
      if (!drops_() || paths.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      QTimer::singleShot(0, this, [this, paths] { emit filesDropped(paths); });
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
