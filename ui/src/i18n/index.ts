// The internationalisation library, set up synchronously at script load: the
// texts are part of the script, nothing is fetched.
import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import de from './de.json';
import en from './en.json';
import { initialLanguage } from '../shell/language';

export const resources = { de: { translation: de }, en: { translation: en } } as const;

void i18next.use(initReactI18next).init({
  resources,
  lng: initialLanguage(),
  fallbackLng: 'en',
  supportedLngs: ['de', 'en'],
  interpolation: { escapeValue: false },
  initAsync: false,
  returnNull: false,
});

export default i18next;
