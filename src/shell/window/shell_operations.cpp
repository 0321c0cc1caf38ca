// The shell operations the page may call (`plugin:` names, granted by the
// access policy): the window's own buttons, file and message dialogs, the
// link opener and the file manager.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/version.hpp"
#include "core/language.hpp"
#include "platform/opener.hpp"
#include "shell/window/access_policy.hpp"
#include "shell/window/dialog_args.hpp"
#include "shell/window/url_checks.hpp"
#include "shell/window/window_shell.hpp"

namespace vantrel::shell {
namespace {

using nlohmann::json;

// The argument `key` of an operation when it is there with type T (a
// boolean or a string); none otherwise.
template <class T>
std::optional<T> arg(const json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end()) return std::nullopt;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return std::nullopt;
  } else {
    if (!it->is_string()) return std::nullopt;
  }
  return it->get<T>();
}

std::string invalid_arg(const std::string& command, const std::string& why) {
  return "invalid args for command " + command + ": " + why;
}

// Starts a file dialog; answers `req` when it closes.
void run_file_dialog(Respond respond, FileDialogOptions options, bool save) {
  GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = options.title;
  if (title.empty())
    title = save ? tr("Speichern unter", "Save as")
                 : options.directory ? tr("Ordner wählen", "Choose a folder") : tr("Datei öffnen", "Open a file");
  GtkFileChooserNative* native = gtk_file_chooser_native_new(title.c_str(), g_shell->window, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, !save && options.multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const FileFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.empty() ? f.patterns.front().c_str() : f.name.c_str());
    for (const std::string& p : f.patterns) gtk_file_filter_add_pattern(filter, p.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  if (!options.default_path.empty()) {
    const std::string& start = options.default_path;
    if (g_file_test(start.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, start.c_str());
    } else {
      gchar* dir = g_path_get_dirname(start.c_str());
      gchar* base = g_path_get_basename(start.c_str());
      if (g_path_is_absolute(start.c_str()) && g_file_test(dir, G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(chooser, dir);
      if (save && base && *base && std::strcmp(base, ".") != 0 && std::strcmp(base, "/") != 0)
        gtk_file_chooser_set_current_name(chooser, base);
      g_free(dir);
      g_free(base);
    }
  }
  struct Ctx {
    Respond respond;
    FileDialogOptions options;
  };
  auto* ctx = new Ctx{std::move(respond), std::move(options)};
  g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     auto* c = static_cast<Ctx*>(data);
                     std::vector<std::string> picked;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                       for (GSList* it = files; it; it = it->next) {
                         picked.emplace_back(static_cast<char*>(it->data));
                         g_free(it->data);
                       }
                       g_slist_free(files);
                     }
                     // A picked path may be shown through the asset protocol from now on.
                     for (const auto& p : picked) allow_path(p);
                     c->respond(json_answer(open_result(c->options, picked)));
                     delete c;
                     g_object_unref(dialog);
                   }),
                   ctx);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void run_message_dialog(Respond respond, const MessageOptions& options) {
  GtkMessageType type = options.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                        : options.kind == MessageKind::Warning ? (options.ok_cancel ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_WARNING)
                        : options.ok_cancel                    ? GTK_MESSAGE_QUESTION
                                                               : GTK_MESSAGE_INFO;
  GtkWidget* dialog = gtk_message_dialog_new(g_shell->window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                             options.ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                             options.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options.title.empty() ? g_shell->config.title : options.title.c_str());
  struct Ctx {
    Respond respond;
  };
  auto* ctx = new Ctx{std::move(respond)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* c = static_cast<Ctx*>(data);
                     c->respond(json_answer(json(response == GTK_RESPONSE_OK)));
                     delete c;
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   ctx);
  gtk_widget_show(dialog);
}

// The clipboard's image as PNG bytes, or null when it holds none. WebKitGTK
// hands a pasted image to the page's paste event without any file item, so
// the pictures strip asks the window for it.
void read_clipboard_image(Respond respond) {
  struct Ctx {
    Respond respond;
  };
  gtk_clipboard_request_image(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      [](GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
        auto* c = static_cast<Ctx*>(data);
        gchar* buffer = nullptr;
        gsize size = 0;
        GError* error = nullptr;
        if (!pixbuf) {
          c->respond(json_answer(nullptr));
        } else if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr)) {
          c->respond(error_answer(std::string(tr("Das Bild der Zwischenablage ließ sich nicht lesen: ",
                                     "The clipboard's image could not be read: ")) +
                                  (error ? error->message : "?")));
          if (error) g_error_free(error);
        } else {
          Response r;
          r.headers["content-type"] = "image/png";
          r.body.assign(buffer, size);
          c->respond(std::move(r));
        }
        g_free(buffer);
        delete c;
      },
      new Ctx{std::move(respond)});
}

void start_dragging() {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(g_shell->window));
  if (!gdk_window) return;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gdk_window_begin_move_drag_for_device(gdk_window, pointer, 1, x, y, g_shell->last_press_time);
}

}  // namespace

void allow_path(const std::string& path) {
  if (g_shell && g_shell->router && !path.empty()) g_shell->router->grant(path);
}

// The router's hook for `plugin:` names; called on the main thread from the
// scheme handler. Answers every name, refusals included.
bool handle_shell_op(const std::string& command, Request& request, Respond& respond) {
  auto op = granted_op(command);
  if (!op || !g_shell || !g_shell->window) {
    respond(error_answer(acl_refusal(command)));
    return true;
  }
  const std::string& body = request.body;
  json args = json::object();
  if (!body.empty()) {
    args = json::parse(body, nullptr, false);
    if (args.is_discarded()) {
      respond(error_answer(invalid_arg(command, "not JSON")));
      return true;
    }
  }
  GtkWindow* win = g_shell->window;
  switch (*op) {
    case ShellOp::AppVersion:
      respond(json_answer(app_version()));
      return true;
    case ShellOp::ClipboardReadImage:
      read_clipboard_image(std::move(respond));
      return true;
    case ShellOp::WindowIsDecorated:
      respond(json_answer(static_cast<bool>(gtk_window_get_decorated(win))));
      return true;
    case ShellOp::WindowIsMaximized:
      respond(json_answer(static_cast<bool>(gtk_window_is_maximized(win))));
      return true;
    case ShellOp::WindowIsFullscreen:
      respond(json_answer(g_shell->fullscreen));
      return true;
    case ShellOp::WindowMinimize:
      gtk_window_iconify(win);
      break;
    case ShellOp::WindowToggleMaximize:
    case ShellOp::WindowInternalToggleMaximize:
      if (gtk_window_is_maximized(win)) gtk_window_unmaximize(win);
      else gtk_window_maximize(win);
      break;
    case ShellOp::WindowClose:
      // Answer first; the window goes on the next turn of the loop.
      respond(json_answer(nullptr));
      g_idle_add(
          [](gpointer) -> gboolean {
            if (g_shell && g_shell->window) gtk_window_close(g_shell->window);
            return G_SOURCE_REMOVE;
          },
          nullptr);
      return true;
    case ShellOp::WindowStartDragging:
      start_dragging();
      break;
    case ShellOp::WindowSetFullscreen: {
      const std::optional<bool> value = arg<bool>(args, "value");
      if (!value) {
        respond(error_answer(invalid_arg(command, "`value` must be a boolean")));
        return true;
      }
      if (*value) gtk_window_fullscreen(win);
      else gtk_window_unfullscreen(win);
      break;
    }
    case ShellOp::DialogOpen:
    case ShellOp::DialogSave: {
      bool save = *op == ShellOp::DialogSave;
      auto options = save ? parse_save_args(args) : parse_open_args(args);
      if (!options) {
        respond(error_answer(options.error().display()));
        return true;
      }
      run_file_dialog(std::move(respond), std::move(*options), save);
      return true;
    }
    case ShellOp::DialogMessage: {
      auto options = parse_message_args(args);
      if (!options) {
        respond(error_answer(options.error().display()));
        return true;
      }
      run_message_dialog(std::move(respond), *options);
      return true;
    }
    case ShellOp::OpenerOpenUrl: {
      const std::optional<std::string> url = arg<std::string>(args, "url");
      if (!url) {
        respond(error_answer(invalid_arg(command, "`url` must be a string")));
        return true;
      }
      const std::string& text = *url;
      if (!opener_allows(text)) {
        respond(error_answer("Not allowed to open url " + text));
        return true;
      }
      auto opened = platform::open_url(text);
      if (!opened) {
        respond(error_answer("Failed to open url " + text + ": " + std::strerror(opened.error().code)));
        return true;
      }
      break;
    }
    case ShellOp::OpenerRevealItemInDir: {
      const std::optional<std::string> path = arg<std::string>(args, "path");
      if (!path || !g_path_is_absolute(path->c_str())) {
        respond(error_answer(invalid_arg(command, "`path` must be an absolute path")));
        return true;
      }
      auto shown = platform::reveal_file(*path);
      if (!shown) {
        respond(error_answer("Failed to reveal " + *path + ": " + std::strerror(shown.error().code)));
        return true;
      }
      break;
    }
  }
  respond(json_answer(nullptr));
  return true;
}

}  // namespace vantrel::shell
