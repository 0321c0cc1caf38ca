// Placeholder interface: the real one is built from ui/.
document.documentElement.dataset.placeholder = "true";
