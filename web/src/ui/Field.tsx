// Labelled form fields as every tab lays them out: the label above its
// control, two fields side by side in a grid, the action buttons below.
import type { ReactNode } from 'react';
import styles from './Field.module.css';

interface FieldProps {
  // The control's id; the label points at it, so clicking the label focuses
  // the control and assistive technology reads them together.
  id?: string;
  label: ReactNode;
  children: ReactNode;
}

export function Field({ id, label, children }: FieldProps) {
  return (
    <div className={styles.field}>
      <label className="form-label" htmlFor={id}>
        {label}
      </label>
      {children}
    </div>
  );
}

// Two fields side by side.
export function FieldGrid({ children }: { children: ReactNode }) {
  return <div className="field-row">{children}</div>;
}

// A column of fields and rows with the form's own spacing.
export function FormColumn({ children }: { children: ReactNode }) {
  return <div className="form-column">{children}</div>;
}

// The buttons under a form, left-aligned at their own width, with room for a
// result text beside them.
export function FormActions({ children }: { children: ReactNode }) {
  return <div className={styles.actions}>{children}</div>;
}
