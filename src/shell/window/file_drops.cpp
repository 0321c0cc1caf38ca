// File drops: a drag of files from outside over the view, handed to the page
// as "vantrel:drag-enter", "-over", "-drop" and "-leave" events with the
// paths and the pointer's position.
#include <string>
#include <vector>

#include "shell/window/uri_list.hpp"
#include "shell/window/window_shell.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

// The detail is written as pure ASCII, with bytes that are not valid UTF-8 replaced, because a
// file name may hold any bytes and a strict dump would throw on them. The name is inserted
// unescaped and must be a plain literal.
void dispatch_page_event(const char* name, const json& detail) {
  if (!g_shell || !g_shell->view) return;
  std::string script = "window.dispatchEvent(new CustomEvent(\"vantrel:";
  script += name;
  script += "\",{detail:";
  script += detail.dump(-1, ' ', true, json::error_handler_t::replace);
  script += "}));";
  webkit_web_view_evaluate_javascript(g_shell->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

json position(int x, int y) { return json{{"x", x}, {"y", y}}; }

// GTK reports leave right before drop, so leave is sent a turn later unless a
// drop came in between. Drags from inside the page are left to WebKit.

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

// A source widget exists only when the drag began in this same program, which rules out drags from
// the page itself.
bool is_file_drag(GtkWidget* widget, GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context)) return false;
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(list, 0);
  GdkAtom found = gtk_drag_dest_find_target(widget, context, list);
  gtk_target_list_unref(list);
  return found != GDK_NONE;
}

// The pending leave timer is removed before its id is overwritten; otherwise it would still fire,
// during a later drag perhaps.
void drag_reset() {
  auto& d = g_shell->drag;
  if (d.leave_source) g_source_remove(d.leave_source);
  d = {};
}

// allow_path runs for each path before the page hears of the drop; hovering alone does not call
// it. The reset comes last because it clears the paths and position used above it.
void drag_deliver_drop(GdkDragContext* context, guint time) {
  auto& d = g_shell->drag;
  for (const auto& p : d.paths) allow_path(p);
  dispatch_page_event("drag-drop", json{{"paths", d.paths}, {"position", position(d.x, d.y)}});
  gtk_drag_finish(context, TRUE, FALSE, time);
  drag_reset();
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  if (!is_file_drag(widget, context)) return FALSE;
  auto& d = g_shell->drag;
  if (d.leave_source) {  // still the same drag
    g_source_remove(d.leave_source);
    d.leave_source = 0;
  }
  d.x = x;
  d.y = y;
  // The first motion only asks for the paths, which arrive later in on_drag_data_received. Until
  // then motions update the position but send no drag-over, so the page sees drag-enter first.
  if (d.phase == DragPhase::None) {
    d.phase = DragPhase::AwaitingPaths;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  } else if (d.phase == DragPhase::HavePaths) {
    dispatch_page_event("drag-over", json{{"position", position(x, y)}});
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                           guint, guint time, gpointer) {
  auto& d = g_shell->drag;
  // The view also receives data that was not requested here; with no drag in progress, the signal
  // passes on to the other handlers.
  if (d.phase == DragPhase::None) return;  // not ours
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const guchar* raw = gtk_selection_data_get_data(data);
  gint length = gtk_selection_data_get_length(data);
  // GTK reports a failed transfer with a negative length, which gives an empty text here.
  std::string text = raw && length > 0 ? std::string(reinterpret_cast<const char*>(raw), static_cast<size_t>(length)) : "";
  d.paths = parse_uri_list(text);
  // The drop came before its paths, so it is completed now. If no earlier answer arrived, the page
  // gets drag-drop without a drag-enter.
  if (d.phase == DragPhase::Dropping) {
    d.x = x;
    d.y = y;
    drag_deliver_drop(context, time);
    return;
  }
  d.phase = DragPhase::HavePaths;
  dispatch_page_event("drag-enter", json{{"paths", d.paths}, {"position", position(d.x, d.y)}});
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  auto& d = g_shell->drag;
  if (d.phase == DragPhase::None || !is_file_drag(widget, context)) return FALSE;
  if (d.leave_source) {
    g_source_remove(d.leave_source);
    d.leave_source = 0;
  }
  d.x = x;
  d.y = y;
  if (d.phase == DragPhase::HavePaths) {
    drag_deliver_drop(context, time);
  } else {
    // The paths are not here yet, so the drop is left open and on_drag_data_received finishes it.
    d.phase = DragPhase::Dropping;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  }
  return TRUE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer) {
  auto& d = g_shell->drag;
  if (d.phase == DragPhase::None) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (d.leave_source) return;
  // The 50 ms wait lets a drop or a new motion cancel the leave.
  d.leave_source = g_timeout_add(
      50,
      [](gpointer) -> gboolean {
        auto& drag = g_shell->drag;
        // The id is cleared first so that drag_reset does not remove the source that is now
        // running. In the Dropping phase nothing is reset, since the paths are still on their way.
        drag.leave_source = 0;
        if (drag.phase != DragPhase::None && drag.phase != DragPhase::Dropping) {
          dispatch_page_event("drag-leave", json::object());
          drag_reset();
        }
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

// The handlers use g_shell mostly without a null test, so it must be set for as long as the view
// can emit drag signals.
void connect_file_drops(WebKitWebView* view) {
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), nullptr);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), nullptr);
}

}  // namespace vantrel::shell
