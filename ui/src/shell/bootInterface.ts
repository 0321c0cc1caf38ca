// The start sequence of the page, before the frame mounts.
import { languageChoice, setLanguageChoice, startLanguageBridge } from './language';
import { applyRestoredUiState, uiStorage } from './uiState';

/**
 * The start sequence; `mount` renders the frame and runs whatever happened
 * before. `storage` is where the restored state goes and the language choice
 * is read from, by default the page's local storage.
 */
export async function bootInterface(mount: () => void, storage: Storage | null = uiStorage()): Promise<void> {
  try {
    // The language was picked at load from the state before the restore;
    // a restored state brings its own choice, or none, which means automatic.
    if (await applyRestoredUiState(storage)) await setLanguageChoice(languageChoice(storage), storage);
    await startLanguageBridge();
  } catch (e) {
    console.warn('Start der Oberfläche:', e);
  } finally {
    mount();
  }
}
