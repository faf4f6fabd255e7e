export type OnboardingView = 'unlock' | 'welcome' | 'backup' | 'import';

export interface ViewInputs {
  walletExists: boolean;
  generatedPhrase: string;
  importMode: boolean;
}

// What the onboarding card shows. A detected keystore wins at any moment,
// even over a form the user is filling in.
export function chooseView({ walletExists, generatedPhrase, importMode }: ViewInputs): OnboardingView {
  if (walletExists) return 'unlock';
  if (generatedPhrase === '' && !importMode) return 'welcome';
  if (generatedPhrase !== '') return 'backup';
  return 'import';
}
