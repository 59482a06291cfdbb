// A failure or refusal the user must see, announced to screen readers; nothing when there is none.
export function ErrorMessage({ message, className = "" }: { message: string | undefined; className?: string }) {
  if (!message) return null;
  return (
    <p role="alert" className={`text-sm text-red-600 ${className}`}>
      {message}
    </p>
  );
}
