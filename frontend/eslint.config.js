// The page's lint: the recommended rules for its JavaScript, React and hooks. A fault here fails
// the test command, so keep the page free of them rather than turning rules off.
import js from '@eslint/js';
import react from 'eslint-plugin-react';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

export default [
    { ignores: ['dist/**', 'node_modules/**'] },
    js.configs.recommended,
    {
        files: ['**/*.{js,jsx,mjs}'],
        languageOptions: {
            ecmaVersion: 2023,
            sourceType: 'module',
            parserOptions: { ecmaFeatures: { jsx: true } },
            globals: { ...globals.browser },
        },
        plugins: { react, 'react-hooks': reactHooks },
        settings: { react: { version: '18.3' } },
        rules: {
            ...react.configs.recommended.rules,
            ...react.configs['jsx-runtime'].rules,
            ...reactHooks.configs.recommended.rules,
            'react/prop-types': 'off',
            // The page's modules import React for JSX as the classic runtime did.
            'no-unused-vars': ['error', { varsIgnorePattern: '^React$' }],
        },
    },
    {
        files: ['tests/**', 'vite.config.js', 'eslint.config.js'],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
];
