// The start sequence of the page, before the frame mounts.
import { languageChoice, setLanguageChoice, startLanguageBridge } from './language';
import { takeRestoredUiState } from './uiState';

/** The start sequence; `mount` renders the frame and runs whatever happened before. */
export async function bootInterface(mount: () => void): Promise<void> {
  try {
    if (await takeRestoredUiState()) await setLanguageChoice(languageChoice());
    await startLanguageBridge();
  } catch (e) {
    console.warn('Start der Oberfläche:', e);
  } finally {
    mount();
  }
}
