import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { Wallet } from 'lucide-react';
import { invokeHost } from './invokeHost';

// Placeholder page: shows the logo and asks the host whether a wallet exists.
function App() {
  const [exists, setExists] = useState<string>('…');
  useEffect(() => {
    invokeHost<boolean>('check_wallet_exists').then(
      (value) => setExists(String(value)),
      (error) => setExists(`error: ${String(error)}`),
    );
  }, []);
  return (
    <div style={{ padding: 32 }}>
      <img src="/logo.png" alt="KORVEL Logo" width={64} height={64} />
      <p>
        <Wallet size={14} /> wallet exists: <span id="wallet-exists">{exists}</span>
      </p>
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
