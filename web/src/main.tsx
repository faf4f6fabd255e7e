import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
// Fonts ship with the page: the window that shows recovery phrases loads no
// style sheet from a third party, and keeps its look offline.
import './theme/fonts.css';
import './theme/theme.css';
import { App } from './App';
import { startMotion } from './theme/motion';

startMotion();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
