import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './i18n';
import './styles/fonts.css';
import './styles/theme.css';
import './styles/app.css';
import './styles/setup.css';
import './styles/about.css';
import { App } from './shell/App';
import { bootInterface } from './shell/bootInterface';
import { carrierConfig } from './api/config';

// Take the launch token out of the address before the first call.
carrierConfig();

void bootInterface(() => {
  const root = document.getElementById('root');
  if (!root) return;
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
});
