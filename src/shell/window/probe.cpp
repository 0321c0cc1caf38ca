// The window's test probe, for the smoke test and the start-time benchmark.
// It watches the requests and answers through the window's request watch and
// the view's load signal; without VANTREL_WINDOW_PROBE none of it runs.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "shell/window/access_policy.hpp"
#include "shell/window/window_shell.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Taken while the program's static data are set up, before main: the start
// of the process as far as the start-time benchmark can tell.
const long long g_process_start_ns = monotonic_ns();

// Test probe: with VANTREL_WINDOW_PROBE=<folder> the window writes a
// screenshot and a report there once the page has loaded and a command was
// answered through the ipc scheme, then closes itself.
struct Probe {
  std::string dir;
  bool quick = false;  // no picture, no pause: for start-time measurements
  bool loaded = false;
  long long first_answer_ns = 0;  // CLOCK_MONOTONIC
  // Named moments of the start (CLOCK_MONOTONIC), in the order they happened,
  // so that the benchmark can show where the time goes.
  json phases = json::array();
  void mark(const char* name) { phases.push_back(json{{"phase", name}, {"ns", monotonic_ns()}}); }
  bool done = false;
  bool written = false;  // the report is out; the window closes
  // What the page's local storage held under "probe.runs" when it loaded
  // (the number of earlier probed runs on this profile): shows that the
  // storage outlives the process.
  std::optional<std::string> storage_before;
  // Taken with the picture: whether it was written, and the window's size.
  bool picture = false;
  int width = 0, height = 0;
  json commands = json::array();
  std::string uri;
  // What the page's paste event offered after the image paste of the check.
  json paste;
};

std::optional<Probe> g_probe;

void probe_finish();

void probe_note_answer(const std::string& command, const Response& res) {
  if (!g_shell || !g_probe || g_probe->written) return;
  Probe& p = *g_probe;
  const int status = res.status;
  json entry{{"command", command}, {"status", status}};
  // The shell's own answers are short texts; they show the access policy at work.
  if (is_plugin_call(command)) {
    auto type = res.headers.find("content-type");
    if (type != res.headers.end() && type->second != "application/json") {
      entry["answer_bytes"] = res.body.size();  // raw bytes (the clipboard's image) need not be text
    } else {
      json answer = json::parse(res.body, nullptr, false);
      entry["answer"] = answer.is_discarded() ? json(res.body) : answer;
    }
  }
  p.commands.push_back(std::move(entry));
  if (!p.loaded && p.commands.size() == 1) p.mark("first answer");
  if (!p.done && p.loaded && status == 200 && !is_plugin_call(command)) {
    p.done = true;
    p.first_answer_ns = monotonic_ns();
    p.mark("first answer after load");
    // Give the page a moment to draw what it got before the picture is taken.
    g_timeout_add(p.quick ? 0 : 1500, [](gpointer) -> gboolean { probe_finish(); return G_SOURCE_REMOVE; }, nullptr);
  }
}

void probe_write(bool picture) {
  Probe& p = *g_probe;
  p.written = true;
  int w = 0, h = 0, x = 0, y = 0;
  gtk_window_get_size(g_shell->window, &w, &h);
  // The size when the picture was taken; the current one is what a shrink left.
  const int shrunk_w = w, shrunk_h = h;
  if (p.width > 0) {
    w = p.width;
    h = p.height;
  }
  gtk_window_get_position(g_shell->window, &x, &y);
  GdkRectangle screen{};
  if (GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default()))
    gdk_monitor_get_geometry(monitor, &screen);
  json icon_sizes = json::array();
  GList* icon_list = gtk_window_get_icon_list(g_shell->window);
  for (GList* it = icon_list; it; it = it->next) {
    auto* pixbuf = GDK_PIXBUF(it->data);
    icon_sizes.push_back(json{{"width", gdk_pixbuf_get_width(pixbuf)},
                              {"height", gdk_pixbuf_get_height(pixbuf)},
                              {"alpha", static_cast<bool>(gdk_pixbuf_get_has_alpha(pixbuf))}});
  }
  g_list_free(icon_list);
  json report{{"uri", p.uri},
              {"icons", icon_sizes},
              {"commands", p.commands},
              {"first_answer_ns", p.first_answer_ns},
              {"phases", p.phases},
              {"storage_before", p.storage_before ? json(*p.storage_before) : json()},
              {"paste", p.paste},
              {"screenshot", picture},
              {"decorated", static_cast<bool>(gtk_window_get_decorated(g_shell->window))},
              {"width", w},
              {"uri_at_end", webkit_web_view_get_uri(g_shell->view) ? webkit_web_view_get_uri(g_shell->view) : ""},
              {"developer_tools",
               static_cast<bool>(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(g_shell->view)))},
              {"after_shrink", p.width > 0 ? json{{"width", shrunk_w}, {"height", shrunk_h}} : json()},
              {"x", x},
              {"y", y},
              {"screen", json{{"width", screen.width}, {"height", screen.height}}},
              {"height", h}};
  {
    std::ofstream out(p.dir + "/probe.json.tmp");
    out << report.dump(2) << "\n";
  }
  std::rename((p.dir + "/probe.json.tmp").c_str(), (p.dir + "/probe.json").c_str());
  gtk_window_close(g_shell->window);
}

// The paste check: an image put on the clipboard through GTK and pasted with
// Ctrl+V, as the user does. The page notes what its paste event offered
// (WebKitGTK gives no file item for an image) and what the window's
// clipboard operation answers, which the pictures strip falls back on; the
// report carries both.
constexpr const char* kPasteListener =
    "window.__probePaste=null;addEventListener('paste',async e=>{const d=e.clipboardData;"
    "const seen={target:e.target&&e.target.nodeName,types:[...d.types],"
    "items:[...d.items].map(i=>i.kind+':'+i.type)};"
    "try{const r=await fetch('ipc://localhost/'+encodeURIComponent('plugin:clipboard|read_image'),"
    "{method:'POST',headers:{'Content-Type':'application/json'},body:'{}'});"
    "const b=new Uint8Array(await r.arrayBuffer());"
    "seen.read={status:r.status,type:r.headers.get('content-type'),"
    "png:b.length>8&&[137,80,78,71,13,10,26,10].every((x,i)=>b[i]===x)}}"
    "catch(err){seen.read={error:String(err)}}window.__probePaste=seen},{once:true});";

void send_ctrl_v() {
  GtkWidget* view = GTK_WIDGET(g_shell->view);
  gtk_widget_grab_focus(view);
  GdkWindow* target = gtk_widget_get_window(view);
  if (!target) return;
  GdkDisplay* display = gdk_window_get_display(target);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* ev = gdk_event_new(type);
    ev->key.window = GDK_WINDOW(g_object_ref(target));
    ev->key.send_event = TRUE;
    ev->key.time = GDK_CURRENT_TIME;
    ev->key.state = GDK_CONTROL_MASK;
    ev->key.keyval = GDK_KEY_v;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_v, &keys, &count) && count > 0) {
      ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
      ev->key.group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) gdk_event_set_device(ev, gdk_seat_get_keyboard(seat));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }
}

void probe_snapshot();

void probe_paste() {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 9);
  gdk_pixbuf_fill(pixbuf, 0x2f7fbfff);
  gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pixbuf);
  g_object_unref(pixbuf);
  webkit_web_view_evaluate_javascript(
      g_shell->view, kPasteListener, -1, nullptr, nullptr, nullptr,
      [](GObject*, GAsyncResult*, gpointer) {
        send_ctrl_v();
        g_timeout_add(
            1500,
            [](gpointer) -> gboolean {
              webkit_web_view_evaluate_javascript(
                  g_shell->view, "JSON.stringify(window.__probePaste)", -1, nullptr, nullptr, nullptr,
                  [](GObject* source, GAsyncResult* result, gpointer) {
                    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                    if (value && jsc_value_is_string(value)) {
                      gchar* text = jsc_value_to_string(value);
                      g_probe->paste = json::parse(text, nullptr, false);
                      if (g_probe->paste.is_discarded()) g_probe->paste = nullptr;
                      g_free(text);
                    }
                    if (value) g_object_unref(value);
                    probe_snapshot();
                  },
                  nullptr);
              return G_SOURCE_REMOVE;
            },
            nullptr);
      },
      nullptr);
}

void probe_finish() {
  if (g_probe->quick) {
    probe_write(false);
    return;
  }
  probe_paste();
}

void probe_snapshot() {
  webkit_web_view_get_snapshot(
      g_shell->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        Probe& p = *g_probe;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        bool picture = false;
        if (surface) {
          picture = cairo_surface_write_to_png(surface, (p.dir + "/window.png").c_str()) == CAIRO_STATUS_SUCCESS;
          cairo_surface_destroy(surface);
        }
        p.picture = picture;
        gtk_window_get_size(g_shell->window, &p.width, &p.height);
        // Then ask for a window below the minimum size, and let the page try to
        // leave the program's pages; the report shows what each got.
        gtk_window_resize(g_shell->window, 400, 300);
        webkit_web_view_evaluate_javascript(g_shell->view, "location.href='about:blank'", -1, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
        g_timeout_add(300, [](gpointer) -> gboolean { probe_write(g_probe->picture); return G_SOURCE_REMOVE; },
                      nullptr);
      },
      nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (!g_probe || g_probe->loaded) return;
  Probe& p = *g_probe;
  if (event == WEBKIT_LOAD_COMMITTED) p.mark("page committed");
  if (event != WEBKIT_LOAD_FINISHED) return;
  p.mark("page loaded");
  p.loaded = true;
  const char* uri = webkit_web_view_get_uri(view);
  p.uri = uri ? uri : "";
  if (!p.quick)
    webkit_web_view_evaluate_javascript(
        g_shell->view,
        "(()=>{const v=localStorage.getItem('probe.runs');localStorage.setItem('probe.runs',String((+v||0)+1));"
        "return v===null?'':v})()",
        -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          if (!value) return;
          if (g_shell && g_probe && jsc_value_is_string(value)) {
            gchar* text = jsc_value_to_string(value);
            g_probe->storage_before = text;
            g_free(text);
          }
          g_object_unref(value);
        },
        nullptr);
  // The access policy as the page meets it: one granted and one refused
  // operation of the shell.
  if (!p.quick)
    webkit_web_view_evaluate_javascript(
        g_shell->view,
        "for(const n of['plugin:app|version','plugin:window|set_title'])fetch('ipc://localhost/'+encodeURIComponent(n),"
        "{method:'POST',headers:{'Content-Type':'application/json'},body:'{\"title\":\"x\"}'}).catch(()=>{})",
        -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  // If the page itself makes no call within a few seconds, make one from it.
  g_timeout_add(
      p.quick ? 0 : 3000,
      [](gpointer) -> gboolean {
        if (g_probe && !g_probe->done)
          webkit_web_view_evaluate_javascript(
              g_shell->view,
              "fetch('ipc://localhost/get_startup_problem',{method:'POST',headers:{'Content-Type':'application/json'},"
              "body:'{}'}).catch(e=>console.error('probe',e))",
              -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

bool probe_start() {
  const char* dir = std::getenv("VANTREL_WINDOW_PROBE");
  if (!dir || !*dir) return false;
  g_probe.emplace();
  g_probe->dir = dir;
  const char* quick = std::getenv("VANTREL_WINDOW_PROBE_QUICK");
  g_probe->quick = quick && std::strcmp(quick, "1") == 0;
  g_probe->phases.push_back(json{{"phase", "process"}, {"ns", g_process_start_ns}});
  g_probe->mark("window set-up");
  g_shell->watch.request = [](Channel channel, const std::string& path) {
    if (g_probe && !g_probe->done)
      g_probe->phases.push_back(
          json{{"phase", std::string(channel == Channel::Ipc ? "ipc " : "get ") + path}, {"ns", monotonic_ns()}});
  };
  g_shell->watch.answer = probe_note_answer;
  return true;
}

bool probe_active() { return g_probe.has_value(); }

void probe_mark(const char* name) {
  if (g_probe) g_probe->mark(name);
}

void probe_watch_view(WebKitWebView* view) {
  if (g_probe) g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace vantrel::shell
